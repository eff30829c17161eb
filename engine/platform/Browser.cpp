// What only a browser has: a frame loop the page drives, storage that lasts
// past the page (IndexedDB, through the page's glue, web/ostra-page.js), and
// the Vibration API. Everything else of the web build is the SDL backend,
// which the browser's SDL port runs on a canvas.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <memory>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/platform/Platform.h"

namespace Engine {

namespace {

// What the page's storage reads of a data folder (its files live in memory):
// the files as {name: bytes}, and a stamp that changes when any of them does.
EM_JS(void, ostra_define_folder_readers, (), {
  const each = function(dir, visit) {
    try {
      for (const name of FS.readdir(dir)) {
        const path = dir + "/" + name;
        if (name !== "." && name !== ".." && FS.isFile(FS.stat(path).mode)) visit(name, path);
      }
    } catch (e) {
      // A folder that cannot be read is the store's own problem; it reports it.
    }
  };
  Module["ostraFolderFiles"] = function(dir) {
    const files = {};
    each(dir, function(name, path) { files[name] = FS.readFile(path); });
    return files;
  };
  Module["ostraFolderStamp"] = function(dir) {
    let stamp = "";
    each(dir, function(name, path) {
      const st = FS.stat(path);
      stamp += name + ":" + st.size + ":" + st.mtime.getTime() + ";";
    });
    return stamp;
  };
});

// The page keeps each data folder in IndexedDB: saving copies the folder's
// files into one transaction, started before this returns. Returns 0 when
// the copy is under way (or the page keeps nothing); otherwise the page knows
// the browser refuses to store anything (private mode, no quota, storage
// switched off), and the result is the size its message needs, which
// ostra_store_refusal then copies out.
EM_JS(int, ostra_store_folder, (const char* folder), {
  const storage = Module["ostraStorage"];
  if (!storage) return 0;
  const dir = UTF8ToString(folder);
  const refused = storage.save(dir, Module["ostraFolderFiles"](dir));
  Module["ostraRefusal"] = refused || "";
  return refused ? lengthBytesUTF8(refused) + 1 : 0;
});

EM_JS(void, ostra_store_refusal, (char* out, int size), {
  stringToUTF8(Module["ostraRefusal"], out, size);
});

// After each frame shown (not after a step that only found the page hidden):
// the page counts the frames, times its first frame and saves the data
// folder again when something other than the store changed it (the
// analytics log).
EM_JS(void, ostra_frame_done, (), {
  if (Module["ostraFrameDone"]) Module["ostraFrameDone"]();
});

EM_JS(int, ostra_vibrate, (const double* pattern, int count), {
  // Android's patterns begin with a wait; the Vibration API's with a pulse.
  if (typeof navigator === "undefined" || typeof navigator.vibrate !== "function") return 0;
  const offOn = [];
  for (let i = 0; i < count; ++i) offOn.push(HEAPF64[(pattern >> 3) + i]);
  const onOff = offOn.length && offOn[0] === 0 ? offOn.slice(1) : [0].concat(offOn);
  // vibrate() answers false for a pulse it will not play now (no touch yet,
  // a hidden page): the vibrator is there all the same.
  try {
    navigator.vibrate(onOff);
    return 1;
  } catch (e) {
    return 0;
  }
});

// Each commit of the store is made durable in the browser before the game
// goes on; a browser known to refuse makes the write count as failed, so the
// game shows its save notice and plays on.
bool CommitToBrowser(const std::string& path, std::string& error) {
  const std::string folder = path.substr(0, path.find_last_of('/'));
  const int size = ostra_store_folder(folder.c_str());
  if (size == 0) return true;
  std::string message(static_cast<size_t>(size), '\0');
  ostra_store_refusal(message.data(), size);
  message.resize(static_cast<size_t>(size) - 1);
  error = message;
  return false;
}

const bool hooked = [] {
  ostra_define_folder_readers();
  Prefs::SetCommitHook(CommitToBrowser);
  return true;
}();

struct Frames {
  std::function<std::optional<double>()> frame;
  std::function<void()> done;
};
std::unique_ptr<Frames> frames_;

void OnAnimationFrame() {
  if (!frames_) return;
  if (frames_->frame()) return;
  emscripten_cancel_main_loop();
  // The loop's functions go once `done` has run (it may drop what they hold).
  std::unique_ptr<Frames> ending = std::move(frames_);
  ending->done();
}

}  // namespace

void RunFrames(Platform&, std::function<std::optional<double>()> frame, std::function<void()> done) {
  (void)hooked;
  frames_ = std::make_unique<Frames>(Frames{std::move(frame), std::move(done)});
  // 0 frames a second: the browser's animation frames pace the loop. The call
  // returns at once; the page's own event loop runs the frames from here on.
  emscripten_set_main_loop(OnAnimationFrame, 0, false);
}

// Called by the SDL backend each time a frame is shown.
void BrowserFrameShown() { ostra_frame_done(); }

bool VibrateDevice(const std::vector<int64_t>& pattern) {
  std::vector<double> ms(pattern.begin(), pattern.end());
  return ostra_vibrate(ms.data(), static_cast<int>(ms.size())) != 0;
}

}  // namespace Engine
#endif
