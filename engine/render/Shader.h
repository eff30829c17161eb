#pragma once
// Shaders by name. The built-in ones:
//   "Lit"        flat or smooth lit surfaces: directional light, hemisphere
//                ambient, soft shadow, linear fog; _Color x vertex colour x _MainTex
//   "Unlit"      _Color x vertex colour x _MainTex, fogged
//   "Particles"  unlit, vertex colour x _Color, alpha blended, no depth write
//   "ShadowDepth" the shadow map pass (used by the renderer)
//   "Sky"        vertical gradient _TopColor / _HorizonColor / _BottomColor, _Exponent
//   "UI"         screen-space quads: vertex colour x _MainTex
//   "Wipe"       screen-space circular wipe: _Radius 0 covers, 1 shows; _RadiusMax
//                is the screen diagonal in pixels; _Color is the cover colour
// Custom shaders supply GLSL ES 3.00 sources with the same attribute and
// uniform names (see Renderer.cpp for the interface).
//
// The built-in world shaders read the material's colour per instance
// (attribute 8, aTint) rather than from the _Color uniform, so materials that
// differ in colour alone draw as one instanced call; see instanceColor.
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

enum class ShaderKind { World, Sky, Screen };

class Shader {
 public:
  Shader(std::string name, ShaderKind kind, std::string vertex, std::string fragment, bool transparent = false)
      : name_(std::move(name)), kind_(kind), vertex_(std::move(vertex)), fragment_(std::move(fragment)),
        transparent_(transparent) {}
  ~Shader();

  // A built-in or registered shader, or nullptr.
  static std::shared_ptr<Shader> Find(std::string_view name);
  static void Register(std::shared_ptr<Shader> shader);

  const std::string& Name() const { return name_; }
  ShaderKind Kind() const { return kind_; }
  const std::string& VertexSource() const { return vertex_; }
  const std::string& FragmentSource() const { return fragment_; }
  // Materials of a transparent shader draw in the transparent queue by default.
  bool Transparent() const { return transparent_; }
  // The vertex shader takes the material's colour from the per-instance aTint
  // attribute: the renderer may then batch materials that differ only in colour.
  // A custom shader that reads the _Color uniform leaves this false.
  bool instanceColor = false;

  // Renderer side: the linked program (0 until first used, -1 if it failed).
  int program = 0;
  uint32_t programGeneration = 0;

 private:
  std::string name_;
  ShaderKind kind_;
  std::string vertex_, fragment_;
  bool transparent_;
};

}  // namespace Engine
