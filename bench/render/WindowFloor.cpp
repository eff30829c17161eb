// What the GL driver alone holds for the game's window: the same window and
// context (the engine's platform), the shadow map at the size the game picks
// for it, and the built-in shader programs a level links, each drawing one
// triangle into the window (the depth program into the shadow map) for two
// seconds of frames. No scene, no engine frame, none of the game's data: the
// peak resident memory it prints is the floor under the game's windowed
// figure on this driver, which scripts/bench prints beside that figure.
//
//   window_floor [SHADOW_MAP_SIZE]     (default 1024, the 540 x 960 window's)
#include <GLES3/gl3.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

int main(int argc, char** argv) {
  const int shadowSize = argc > 1 ? std::atoi(argv[1]) : 1024;
  if (shadowSize < 16 || shadowSize > 8192) {
    std::fprintf(stderr, "window_floor: the shadow map size must be 16 to 8192, not %s\n", argv[1]);
    return 2;
  }
  std::unique_ptr<Engine::Platform> platform = Engine::CreateSdlPlatform();
  std::string error;
  if (!platform->Init({}, &error)) {
    std::fprintf(stderr, "window_floor: no window: %s\n", error.c_str());
    return 1;
  }
  // The programs a level of the game links, the shadow pass's first.
  std::vector<GLuint> programs;
  for (const char* name : {"ShadowDepth", "Sky", "Lit", "UI"}) {
    const std::shared_ptr<Engine::Shader> shader = Engine::Shader::Find(name);
    const GLuint p = shader ? Engine::Renderer::LinkProgram(*shader) : 0;
    if (!p) {
      std::fprintf(stderr, "window_floor: the built-in shader %s does not link (see the log)\n", name);
      return 1;
    }
    programs.push_back(p);
  }

  GLuint shadowMap = 0, shadowFbo = 0;
  glGenTextures(1, &shadowMap);
  glBindTexture(GL_TEXTURE_2D, shadowMap);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glGenFramebuffers(1, &shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);

  // One triangle in the world shaders' vertex layout: position, normal, uv, colour.
  const float vertices[] = {-1, -1, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, -1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1,
                            0,  1,  0, 0, 0, 1, 0, 1, 1, 1, 1, 1};
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
  const GLint sizes[] = {3, 3, 2, 4};
  for (GLuint a = 0, offset = 0; a < 4; offset += static_cast<GLuint>(sizes[a]), ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, 12 * sizeof(float),
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(offset * sizeof(float))));
  }
  glEnable(GL_DEPTH_TEST);

  const glm::ivec2 size = platform->DrawableSize();
  const double end = platform->Now() + 2.0;
  Engine::PlatformEvents events;
  while (platform->Now() < end && !events.quit) {
    platform->PollEvents(events);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(programs[0]);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    for (size_t i = 1; i < programs.size(); ++i) {
      glUseProgram(programs[i]);
      // Opaque and blended, as the game draws both.
      glDisable(GL_BLEND);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    platform->Present();
  }
  glFinish();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("window_floor peak_rss_mb=%.1f shadow_map=%d renderer=%s\n", usage.ru_maxrss / 1024.0, shadowSize,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  platform->Shutdown();
  return 0;
}
