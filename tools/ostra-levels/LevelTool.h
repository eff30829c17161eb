#pragma once
// ostra-levels: the level designer's tool.
//
//   ostra-levels check FILE...   load each level or pack; exit 0 when all load, 2 otherwise
//   ostra-levels show FILE       print the board, one glyph per kind of block
//
// The catalogue is --catalogue FILE, or the templates.json found next to or
// above the file (assets/templates.json), or the shipped one.
#include <iosfwd>
#include <string>
#include <vector>

namespace Halvik::Ostra::Tools {

int RunLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Halvik::Ostra::Tools
