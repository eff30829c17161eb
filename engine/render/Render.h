#pragma once
// Drawing, in one include (OpenGL ES 3.0; headless everything but the GL
// calls runs).
//
//   Mesh.h            procedural shapes and meshes from vertex arrays, flat or smooth
//   Texture.h         RGBA images
//   Shader.h          built-in shaders by name: Lit, Unlit, Particles, Sky, UI, Wipe
//   Material.h        name, shader, colour, named float/colour properties, transparency
//   MeshRenderer.h    mesh + material slots on a scene object; dynamic meshes
//   Camera.h          the real camera: perspective or orthographic, layer mask, rays
//   Light.h           the directional light with soft shadows
//   RenderSettings.h  fog, ambient, sky material
//   Renderer.h        the frame: batching, draw-call counts, screen-space overlay
//
// Usage:
//   auto mat = std::make_shared<Engine::Material>("Block", "Lit", glm::vec4(0.9f, 0.6f, 0.3f, 1));
//   GameObject* block = GameObject::Create("Block");
//   block->AddComponent<Engine::MeshRenderer>(Engine::Mesh::Cube(), mat);
//   GameObject* eye = GameObject::Create("Main Camera");
//   eye->AddComponent<Engine::Camera>();
//   eye->GetTransform().SetPosition({0, 2, -6});
//   eye->GetTransform().LookAt({0, 0, 0});
//   Runtime::Frame(1.0 / 60.0);  // the frame ends with its drawing
//   int calls = Engine::Renderer::DrawCallsLastFrame();
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
