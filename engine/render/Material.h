#pragma once
// Materials: a name, a shader, a main colour and named float, colour and
// texture properties ("_Radius", "_TopColor", ...). Renderers share them: a
// change shows on every renderer that holds the material.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace Engine {

enum class CullMode { Back, Off };

class Material {
 public:
  explicit Material(std::string name, std::string_view shader = "Lit", const glm::vec4& color = glm::vec4(1.0f));
  Material(std::string name, std::shared_ptr<Shader> shader, const glm::vec4& color = glm::vec4(1.0f));
  // A copy with its own properties (name gets " (Instance)").
  std::shared_ptr<Material> Clone() const;

  const std::string& Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::shared_ptr<Shader>& GetShader() const { return shader_; }
  void SetShader(std::shared_ptr<Shader> s);

  const glm::vec4& Color() const { return color_; }
  void SetColor(const glm::vec4& c) { color_ = c; }
  const std::shared_ptr<Texture2D>& MainTexture() const { return mainTexture_; }
  void SetMainTexture(std::shared_ptr<Texture2D> t) { mainTexture_ = std::move(t); }

  void SetFloat(std::string_view name, float v);
  float GetFloat(std::string_view name, float fallback = 0.0f) const;
  bool HasFloat(std::string_view name) const;
  void SetColor(std::string_view name, const glm::vec4& c);
  glm::vec4 GetColor(std::string_view name, const glm::vec4& fallback = glm::vec4(0.0f)) const;

  // Blended, drawn after opaque objects, back to front.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool t) { transparent_ = t; }
  CullMode cull = CullMode::Back;
  // Lower draws first within its queue.
  int renderQueueOffset = 0;

  struct FloatProp {
    std::string name;
    float value;
  };
  struct ColorProp {
    std::string name;
    glm::vec4 value;
  };
  const std::vector<FloatProp>& Floats() const { return floats_; }
  const std::vector<ColorProp>& Colors() const { return colors_; }
  // Sort key for batching: materials created earlier sort first.
  uint32_t Id() const { return id_; }

 private:
  std::string name_;
  std::shared_ptr<Shader> shader_;
  glm::vec4 color_;
  std::shared_ptr<Texture2D> mainTexture_;
  std::vector<FloatProp> floats_;
  std::vector<ColorProp> colors_;
  bool transparent_ = false;
  uint32_t id_;
};

}  // namespace Engine
