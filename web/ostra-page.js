// The page around the game: the query turned into the game's command line,
// the data folder brought back from IndexedDB before the first frame and kept
// there after every commit, the sound unlocked by the first touch, nothing of
// the page (scroll, zoom, pull-to-refresh) taking a swipe, and the service
// worker that lets the game start offline.
//
// Query parameters (each maps onto the desktop's flag of the same meaning):
//   trace=1      every trace line to the console as "trace {json}"   (--trace -)
//   level=PATH   a level file served beside the page, as the test level (--level)
//   seed=N       the shared random generator's seed                 (--seed N)
//   data=NAME    a separate store: letters, digits, - and _         (--data-dir)
//   dpi=N        the density in device pixels per inch               (--dpi N)
// Without dpi the density is 160 x devicePixelRatio: a phone's CSS pixel is
// close to 1/160 inch, and the game measures in device pixels.
"use strict";

(function () {
  const notice = document.getElementById("notice");
  function tell(text, kind) {
    notice.textContent = text;
    notice.className = "shown" + (kind === "info" ? " info" : "");
  }
  // A bad query stops here, before the game is loaded at all.
  function refuse(text) {
    tell(text);
    console.error("ostra: " + text);
    throw new Error(text);
  }

  // --- The query --------------------------------------------------------
  const query = new URLSearchParams(location.search);
  const known = new Set(["trace", "level", "seed", "data", "dpi"]);
  for (const key of query.keys())
    if (!known.has(key)) refuse('Unknown page parameter "' + key + '"; known are: ' + [...known].join(", ") + ".");
  function one(key) {
    const all = query.getAll(key);
    if (all.length > 1) refuse('The page parameter "' + key + '" is given ' + all.length + " times.");
    return all.length ? all[0] : null;
  }

  const args = [];
  const trace = one("trace");
  if (trace !== null && trace !== "0" && trace !== "1")
    refuse('trace must be 1 or 0, not "' + trace + '".');
  if (trace === "1") args.push("--trace", "-");

  const seed = one("seed");
  if (seed !== null) {
    if (!/^[0-9]{1,20}$/.test(seed)) refuse('seed must be a non-negative whole number, not "' + seed + '".');
    args.push("--seed", seed);
  }

  const dpi = one("dpi");
  if (dpi !== null) {
    const n = Number(dpi);
    if (dpi.trim() === "" || !isFinite(n) || n < 1 || n > 100000)
      refuse('dpi must be a density from 1 to 100000 dots per inch, not "' + dpi + '".');
    args.push("--dpi", String(n));
  } else {
    args.push("--dpi", String(160 * (window.devicePixelRatio || 1)));
  }

  const data = one("data");
  if (data !== null && !/^[A-Za-z0-9_-]{1,64}$/.test(data))
    refuse('data must be 1 to 64 letters, digits, "-" or "_", not "' + data + '".');
  const dataDir = "/ostra/" + (data === null ? "default" : data);
  args.push("--data-dir", dataDir);

  let levelUrl = null, levelFile = null;
  const level = one("level");
  if (level !== null) {
    try {
      levelUrl = new URL(level, location.href);
    } catch (e) {
      refuse('level must be the path of a level file beside the page, not "' + level + '".');
    }
    if (level === "" || levelUrl.origin !== location.origin)
      refuse('level must be the path of a level file beside the page, not "' + level + '".');
    const base = levelUrl.pathname.split("/").pop() || "level.json";
    levelFile = "/level/" + base;
    args.push("--level", levelFile);
  }

  // --- Storage: one IndexedDB record per data folder -----------------------
  const kDatabase = "ostra", kFolders = "folders";
  const storage = {
    db: null,
    refused: null,  // why the browser keeps nothing, once known
    stamp: "",      // the folder as last saved
    commits: 0,     // transactions that have completed
    open() {
      return new Promise((resolve, reject) => {
        let request;
        try {
          request = indexedDB.open(kDatabase, 1);
        } catch (e) {
          reject(e);
          return;
        }
        request.onupgradeneeded = () => request.result.createObjectStore(kFolders);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
        request.onblocked = () => reject(new Error("the database is held by another tab"));
      });
    },
    read(db, dir) {
      return new Promise((resolve, reject) => {
        const request = db.transaction(kFolders, "readonly").objectStore(kFolders).get(dir);
        request.onsuccess = () => resolve(request.result || {});
        request.onerror = () => reject(request.error);
      });
    },
    refuse(why) {
      if (this.refused) return;
      this.refused = "this browser does not keep the game's data (" + why + ")";
      console.warn("ostra: " + this.refused);
      tell("This browser does not keep data for this page (private mode, or storage is full or switched off): the game plays on, but progress will not be saved.");
    },
    // Called by the game at each commit of its store, with the folder's files.
    save(dir, files) {
      if (this.refused) return this.refused;
      if (!this.db) return null;
      this.stamp = Module.ostraFolderStamp(dir);
      try {
        const tx = this.db.transaction(kFolders, "readwrite", { durability: "strict" });
        tx.objectStore(kFolders).put(files, dir);
        tx.oncomplete = () => { this.commits++; };
        tx.onabort = () => this.refuse(tx.error ? tx.error.name : "the write was aborted");
        // Commit now rather than when this task ends: a reload that follows
        // at once finds the transaction on its way already.
        if (tx.commit) tx.commit();
      } catch (e) {
        this.refuse(e.name || String(e));
        return this.refused;
      }
      return null;
    },
    // What else changed the folder (the analytics log) is saved after the frame.
    saveIfChanged() {
      if (!this.db || this.refused || !Module.ostraFolderStamp) return;
      if (Module.ostraFolderStamp(dataDir) !== this.stamp) this.save(dataDir, Module.ostraFolderFiles(dataDir));
    },
  };

  function loadFolder() {
    return storage.open().then(
      (db) => storage.read(db, dataDir).then((files) => {
        storage.db = db;
        Module.FS_createPath("/", dataDir.slice(1), true, true);
        for (const name of Object.keys(files))
          Module.FS_createDataFile(dataDir, name, files[name], true, true, true);
      }),
      (error) => storage.refuse(error && error.name ? error.name : String(error)));
  }

  function loadLevel() {
    if (!levelUrl) return Promise.resolve();
    return fetch(levelUrl.href, { cache: "no-cache" }).then((response) => {
      if (!response.ok) throw new Error(response.status + " " + response.statusText);
      return response.arrayBuffer();
    }).then((bytes) => {
      Module.FS_createPath("/", "level", true, true);
      Module.FS_createDataFile("/level", levelFile.slice("/level/".length), new Uint8Array(bytes), true, true, true);
    });
  }

  // --- Sound: browsers keep audio suspended until a gesture -----------------
  const audioContexts = [];
  const NativeAudioContext = window.AudioContext || window.webkitAudioContext;
  if (NativeAudioContext) {
    window.AudioContext = class extends NativeAudioContext {
      constructor(options) {
        super(options);
        audioContexts.push(this);
      }
    };
    window.webkitAudioContext = window.AudioContext;
  }
  function unlockAudio() {
    for (const ctx of audioContexts) if (ctx.state === "suspended") ctx.resume();
  }
  // touchstart does not count as a gesture for audio; the end of a touch does.
  for (const type of ["touchend", "pointerup", "mousedown", "keydown", "click"])
    document.addEventListener(type, unlockAudio, { capture: true, passive: true });

  // --- Nothing of the page takes a swipe -----------------------------------
  const stop = (e) => { if (e.cancelable) e.preventDefault(); };
  document.addEventListener("touchmove", stop, { passive: false });
  document.addEventListener("gesturestart", stop, { passive: false });
  document.addEventListener("dblclick", stop, { passive: false });
  document.addEventListener("contextmenu", stop);

  // --- Leaving or hiding the page ------------------------------------------
  const saveNow = () => storage.saveIfChanged();
  document.addEventListener("visibilitychange", () => { if (document.hidden) saveNow(); });
  window.addEventListener("pagehide", saveNow);

  // --- The game --------------------------------------------------------------
  let firstFrame = null, frames = 0;
  window.Module = {
    canvas: document.getElementById("canvas"),
    arguments: args,
    preRun: [() => {
      Module.addRunDependency("ostra-page");
      // A level that cannot be loaded keeps the game from starting at all.
      Promise.all([loadFolder(), loadLevel()]).then(
        () => Module.removeRunDependency("ostra-page"),
        (error) => tell('The level file "' + level + '" could not be loaded: ' + error.message + "."));
    }],
    print(line) {
      if (trace === "1" && line.startsWith("{")) console.log("trace " + line);
      else console.log(line);
    },
    printErr(line) {
      console.error(line);
      // The game's own messages ("ostra: ..."); the usage lines after one are for a terminal.
      if (line.startsWith("ostra: ")) tell("The game cannot start: " + line.slice("ostra: ".length));
    },
    onAbort(what) {
      tell("The game stopped: " + what);
    },
    ostraStorage: storage,
    ostraFrameDone() {
      ++frames;
      if (firstFrame === null) {
        firstFrame = performance.now();
        console.log("first_frame ms=" + firstFrame.toFixed(1));
      }
      storage.saveIfChanged();
    },
    ostraFirstFrame() { return firstFrame; },
    ostraFrames() { return frames; },  // frames shown so far
    ostraAudioStates() { return audioContexts.map((c) => c.state); },
  };
  const game = document.createElement("script");
  game.src = "ostra.js";
  game.onerror = () => tell("The game could not be loaded (ostra.js); are you offline on a first visit?");
  document.body.appendChild(game);

  // --- Offline -----------------------------------------------------------------
  if ("serviceWorker" in navigator && location.protocol !== "file:")
    navigator.serviceWorker.register("sw.js").catch((e) => console.warn("ostra: no offline copy: " + e.message));
})();
