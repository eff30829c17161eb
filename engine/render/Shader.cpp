/*
 * Holds the GLSL text of the built-in shaders and the list that hands them out by name. Each
 * built-in pairs a world, sky or screen vertex stage with a fragment stage, and the lit and unlit
 * sources first pass through WorldFragment, which puts the shared inputs and fog into them. The
 * list fills itself the first time Find or Register asks for it, so the built-ins are there before
 * any lookup or replacement. Nothing is compiled here; the destructor only hands a finished GL
 * program back for release.
 */
#include "engine/render/Shader.h"

#include <vector>

#include "engine/core/Statics.h"
#include "engine/render/GpuResources.h"

namespace Engine {

namespace {

// ---- World shaders: mesh attributes plus a per-instance model matrix. ------

constexpr const char* kWorldVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aTint;  // the material's colour
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadow;
out vec4 vTint;
// The same position whichever program draws it: the still board's depth laid
// down first must be met exactly by its colour pass.
invariant gl_Position;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = transpose(inverse(mat3(model))) * aNormal;
  vUv = aUv;
  vColor = aColor;
  vTint = aTint;
  vShadow = uShadowMatrix * world;
  gl_Position = uViewProj * world;
}
)";

// f is the share of its own colour a surface keeps: with start 10 and end 50, a point 30 away gets
// (50 - 30) / 40 = 0.5, nearer than 10 it keeps all, beyond 50 it is pure fog. The 1e-4 floor
// avoids dividing by zero when start equals end, which turns the fog into a hard step.
constexpr const char* kFogFunctions = R"(
uniform vec4 uFogColor;
uniform vec3 uFogParams;  // start, end, enabled
uniform vec3 uCameraPos;
vec3 ApplyFog(vec3 c, vec3 world) {
  if (uFogParams.z < 0.5) return c;
  float d = length(world - uCameraPos);
  float f = clamp((uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
  return mix(uFogColor.rgb, c, f);
}
)";

// What every world fragment shader starts with: the vertex outputs, the
// material's colour and texture, and the fog.
constexpr const char* kWorldFragmentHead = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadow;
in vec4 vTint;  // the material's colour, per instance
uniform sampler2D _MainTex;
out vec4 fragColor;
)";

// The depth bias in Shadow grows as the surface turns away from the light, from 0.0015 facing it
// to 0.0045 at a grazing angle, so that a surface does not shade itself. Points outside the map
// count as lit. Surfaces facing away skip the taps and take shadow 0, and mix(0.35, 1.0, shadow)
// still leaves them 35 percent of the wrapped light: at ndl 0 that is 0.2 * 0.35 = 0.07. The
// precision lines must stay above the placeholder, because the inserted text declares float inputs
// and a fragment stage has no default float precision.
constexpr const char* kLitFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
__WORLD__
uniform sampler2DShadow uShadowMap;
uniform vec3 uLightDir;    // the way the light travels
uniform vec3 uLightColor;  // colour x intensity
uniform vec3 uShadowParams;  // strength, texel size, enabled
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
// The 4x4 grid's offsets in texels over 1.2, corners first.
const vec2 kShadowTaps[16] = vec2[16](
    vec2(-1.5, -1.5), vec2(1.5, -1.5), vec2(-1.5, 1.5), vec2(1.5, 1.5),
    vec2(-0.5, -1.5), vec2(0.5, -1.5), vec2(-1.5, -0.5), vec2(-0.5, -0.5),
    vec2(0.5, -0.5), vec2(1.5, -0.5), vec2(-1.5, 0.5), vec2(-0.5, 0.5),
    vec2(0.5, 0.5), vec2(1.5, 0.5), vec2(-0.5, 1.5), vec2(0.5, 1.5));
float Shadow(vec3 n) {
  if (uShadowParams.z < 0.5) return 1.0;
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float z = p.z - (0.0015 + 0.003 * (1.0 - clamp(dot(n, -uLightDir), 0.0, 1.0)));
  float d = uShadowParams.y * 1.2;
  // A 4x4 tap grid over bilinear compares: a soft edge of about four texels.
  // Its corners come first: where they agree, the whole grid lies in the
  // light or in the shadow (all but a shadow under two texels wide between
  // them), so the other twelve taps would only add the same again. The loop
  // over those ends for a block of pixels once none of them needs it.
  float s = texture(uShadowMap, vec3(p.xy + kShadowTaps[0] * d, z)) +
            texture(uShadowMap, vec3(p.xy + kShadowTaps[1] * d, z)) +
            texture(uShadowMap, vec3(p.xy + kShadowTaps[2] * d, z)) +
            texture(uShadowMap, vec3(p.xy + kShadowTaps[3] * d, z));
  int taps = s < 0.001 || s > 3.999 ? 4 : 16;
  for (int i = 4; i < taps; ++i) s += texture(uShadowMap, vec3(p.xy + kShadowTaps[i] * d, z));
  return mix(1.0, s / float(taps), uShadowParams.x);
}
void main() {
  vec4 albedo = vTint * vColor * texture(_MainTex, vUv);
  vec3 n = normalize(vNormal);
  float ndl = dot(n, -uLightDir);
  // Wrapped diffuse keeps the unlit sides from going flat black.
  float diffuse = clamp(ndl * 0.8 + 0.2, 0.0, 1.0);
  float shadow = ndl > 0.0 ? Shadow(n) : 0.0;
  vec3 ambient = n.y >= 0.0 ? mix(uAmbientEquator, uAmbientSky, n.y) : mix(uAmbientEquator, uAmbientGround, -n.y);
  vec3 lit = albedo.rgb * (ambient + uLightColor * diffuse * mix(0.35, 1.0, shadow));
  fragColor = vec4(ApplyFog(lit, vWorld), albedo.a);
}
)";

// Fog changes only the colour, never the alpha, so a transparent surface stays as transparent in
// thick fog as it is close by.
constexpr const char* kUnlitFragment = R"(#version 300 es
precision highp float;
__WORLD__
void main() {
  vec4 c = vTint * vColor * texture(_MainTex, vUv);
  fragColor = vec4(ApplyFog(c.rgb, vWorld), c.a);
}
)";

// The shadow map's depth pass: only the depth buffer is written.
constexpr const char* kDepthFragment = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// ---- Sky: a full-screen triangle at the far plane. --------------------------

constexpr const char* kSkyVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
  vec4 far = uInvViewProj * vec4(aPosition.xy, 1.0, 1.0);
  vec4 near = uInvViewProj * vec4(aPosition.xy, -1.0, 1.0);
  vDir = far.xyz / far.w - near.xyz / near.w;
  gl_Position = vec4(aPosition.xy, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec3 vDir;
uniform vec4 _TopColor;
uniform vec4 _HorizonColor;
uniform vec4 _BottomColor;
uniform float _Exponent;
out vec4 fragColor;
void main() {
  float y = normalize(vDir).y;
  float e = _Exponent > 0.0 ? _Exponent : 1.0;
  vec3 c = y >= 0.0 ? mix(_HorizonColor.rgb, _TopColor.rgb, pow(y, 1.0 / e))
                    : mix(_HorizonColor.rgb, _BottomColor.rgb, pow(-y, 1.0 / e));
  fragColor = vec4(c, 1.0);
}
)";

// ---- Screen space: pixels with the origin at the bottom left. ---------------

constexpr const char* kScreenVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.xy / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texture multiplies the vertex colour, so a white texture yields the plain colour of the
// quad.
constexpr const char* kUiFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(_MainTex, vUv); }
)";

// With _RadiusMax 1000 and _Radius 0.5 the circle's radius is 0.5 * 502 = 251 pixels: clear up to
// 249, fully covered from 251. At _Radius 0 even the centre is covered. _RadiusMax has to be the
// screen's diagonal in pixels for the opening to clear the corners. Of the vertex colour only the
// alpha counts.
constexpr const char* kWipeFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform vec2 uScreenSize;
uniform vec4 _Color;
uniform float _Radius;
uniform float _RadiusMax;
out vec4 fragColor;
void main() {
  // The opening is a circle about the screen centre; at _Radius 1 it reaches
  // past the corners (half the diagonal plus the soft edge).
  float edge = 2.0;
  float r = clamp(_Radius, 0.0, 1.0) * (0.5 * _RadiusMax + edge);
  float d = length(gl_FragCoord.xy - 0.5 * uScreenSize);
  float cover = smoothstep(r - edge, r, d);
  if (_Radius >= 1.0) cover = 0.0;
  fragColor = vec4(_Color.rgb, _Color.a * vColor.a * cover);
}
)";

// The shared text is inserted at a marker rather than put in front, because GLSL ES wants the
// #version line before everything else. A source without the marker comes back unchanged.
std::string WorldFragment(const char* src) {
  std::string s(src);
  const auto at = s.find("__WORLD__");
  // 9 is the length of the marker and has to change with it.
  if (at != std::string::npos) s.replace(at, 9, std::string(kWorldFragmentHead) + kFogFunctions);
  return s;
}

// A local static, filled on the first call, so it does not depend on the order in which other
// files' globals are set up. Later registrations may reallocate the vector, so keep a copy of the
// shared pointer, not a reference to an element.
std::vector<std::shared_ptr<Shader>>& Registry() {
  static std::vector<std::shared_ptr<Shader>> r;
  if (r.empty()) {
    r.push_back(std::make_shared<Shader>("Lit", ShaderKind::World, kWorldVertex, WorldFragment(kLitFragment)));
    r.push_back(std::make_shared<Shader>("Unlit", ShaderKind::World, kWorldVertex, WorldFragment(kUnlitFragment)));
    r.push_back(std::make_shared<Shader>("Particles", ShaderKind::World, kWorldVertex, WorldFragment(kUnlitFragment), true));
    // Reaches only the three shaders added so far, whose fragments multiply by the per-instance
    // tint. ShadowDepth reads no tint and so must stay below this loop; a new world shader that
    // does read it belongs above.
    for (auto& world : r) world->instanceColor = true;
    r.push_back(std::make_shared<Shader>("ShadowDepth", ShaderKind::World, kWorldVertex, kDepthFragment));
    r.push_back(std::make_shared<Shader>("Sky", ShaderKind::Sky, kSkyVertex, kSkyFragment));
    r.push_back(std::make_shared<Shader>("UI", ShaderKind::Screen, kScreenVertex, kUiFragment, true));
    r.push_back(std::make_shared<Shader>("Wipe", ShaderKind::Screen, kScreenVertex, kWipeFragment, true));
  }
  return r;
}

}  // namespace

Shader::~Shader() {
  // A program made under an earlier generation is not released, since its number could by now
  // belong to a different program.
  if (program > 0 && programGeneration == GpuResources::Generation())
    GpuResources::ReleaseProgram(static_cast<uint32_t>(program));
}

// A linear search with an exact, case-sensitive match; an unknown name gives null, which the
// caller has to check.
std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  for (auto& s : Registry())
    if (s->Name() == name) return s;
  return nullptr;
}

// The shader must not be null, as its name is read at once. Names stay unique: one already in the
// list, built-ins included, is replaced.
void Shader::Register(std::shared_ptr<Shader> shader) {
  auto& r = Registry();
  for (auto& s : r)
    if (s->Name() == shader->Name()) {
      // Takes over the old entry's place. Whoever still holds the old shader keeps using it, and
      // it is destroyed with its last holder; only later Find calls see the new one.
      s = std::move(shader);
      return;
    }
  r.push_back(std::move(shader));
}

}  // namespace Engine
