#pragma once
// Rich-text markup for Text: <size=+N>, <size=-N>, <size=N>, <size=N%> ...
// </size>, <color=#RRGGBB[AA]> ... </color>, and <sprite=N> for sprite N of
// the text's sprite set. A tag that does not parse is shown as written.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace Engine {

struct RichRun {
  enum class Kind { Text, Sprite, LineBreak };
  Kind kind = Kind::Text;
  std::string text;
  float size = 0.0f;
  glm::vec4 color{1.0f};
  int sprite = -1;
  bool operator==(const RichRun&) const = default;
};

// Splits text into runs of one size and colour, sprites and line breaks.
void ParseRichText(std::string_view text, float baseSize, const glm::vec4& baseColor, bool rich,
                   std::vector<RichRun>& out);

}  // namespace Engine
