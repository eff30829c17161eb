#pragma once
// The surroundings of the board, built once the board's size is known.
namespace Engine {
class GameObject;
}

namespace Ostra::App {

// Fills the two environment roots: OpenField1 gets a field with low-poly
// trees and rocks scattered around the board, RoofTop1 a tower under the
// board with lower rooftops around it over a drop. Deterministic: the engine's
// shared random sequence is left alone.
void BuildSurroundings(Engine::GameObject* openField, Engine::GameObject* roofTop, int columns, int rows);

}  // namespace Ostra::App
