// keeping_session_test: a long random session of a player, run as the program runs: each start of the program is
// a child process (strokes, placements, items, undo and redo, walks far away and back with saving on and off, C,
// V and Load answered both ways, quits answered each way, and once a SIGKILL after the autosave). The test keeps
// its own record of what the player made; after every action the loaded world must agree with it, after every
// replaced ground the walker must stand on it, and at the end world/ plus what the recovery offers must hold
// exactly the record.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <vector>

#include "keeping_util.h"

namespace {

// What the player made: every chunk changed by an edit, the placed structures and the items (as the files
// write them, one per line, the structures sorted: their order is not the player's).
struct Record {
  std::map<KeepCo, std::string> chunks;
  std::string structures;
  std::string items;
};

void putString(std::ostream &o, const std::string &s) {
  size_t n = s.size();
  o.write((const char *)&n, sizeof n);
  o.write(s.data(), (std::streamsize)n);
}

bool getString(std::istream &in, std::string *s) {
  size_t n = 0;
  if (!in.read((char *)&n, sizeof n) || n > (64u << 20)) return false;
  s->resize(n);
  return (bool)in.read(&(*s)[0], (std::streamsize)n);
}

// Written whole through a rename after every action, so a SIGKILL leaves the last one complete.
void saveRecord(const Record &r) {
  {
    std::ofstream o("record.tmp", std::ios::binary | std::ios::trunc);
    size_t n = r.chunks.size();
    o.write((const char *)&n, sizeof n);
    for (const auto &c : r.chunks) {
      o.write((const char *)&c.first.first, sizeof(int));
      o.write((const char *)&c.first.second, sizeof(int));
      putString(o, c.second);
    }
    putString(o, r.structures);
    putString(o, r.items);
  }
  rename("record.tmp", "record");
}

Record loadRecord() {
  Record r;
  std::ifstream in("record", std::ios::binary);
  size_t n = 0;
  if (!in.read((char *)&n, sizeof n)) return r;
  for (size_t i = 0; i < n; i++) {
    int a = 0, b = 0;
    std::string bytes;
    in.read((char *)&a, sizeof a);
    in.read((char *)&b, sizeof b);
    if (!getString(in, &bytes)) return r;
    r.chunks[{a, b}] = bytes;
  }
  getString(in, &r.structures);
  getString(in, &r.items);
  return r;
}

std::string sortedLines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string &l : lines) out += l + "\n";
  return out;
}

// A file's records: its lines after the header and the count (empty when there is no file).
std::string textRecords(std::string text) {
  for (int k = 0; k < 2; k++) {
    size_t at = text.find('\n');
    text = at == std::string::npos ? "" : text.substr(at + 1);
  }
  return text;
}

std::string fileRecords(const std::string &path) { return textRecords(keepFileBytes(path)); }

class KeepSession : public KeepProgram {
 public:
  KeepSession() { startAtSetUp_ = false; }

 protected:
  // ---- the program's state, as the record writes it ----
  std::map<KeepCo, std::string> loadedBytes() {
    std::map<KeepCo, std::string> out;
    for (ArrayList *list : {teras, terHeldList()}) {
      for (ArrayList *b = list; b; b = b->next) {
        trelTerrain **c = (trelTerrain **)arrayListData(b);
        for (int i = 0; i < b->curEles; i++) out[{c[i]->chunkCoords[0], c[i]->chunkCoords[1]}] = keepChunkBytes(c[i]);
      }
    }
    return out;
  }
  std::string structuresNow() {
    int size = 0;
    char *bytes = trelStructFileText(&size);
    std::string text(bytes ? bytes : "", (size_t)size);
    free(bytes);
    return sortedLines(textRecords(text));
  }
  std::string itemsNow() {
    std::string out;
    for (int i = 0; i < arrayListGetLength(&myInv->items); i++) {
      const trelItem *it = (const trelItem *)arrayListGetPointer(&myInv->items, i);
      const swordItem &s = it->type.sword;
      char line[200];
      snprintf(line, sizeof line, "%d %.9g %.9g %.9g %.9g %.9g %d %d %s\n", it->id, (double)s.sharpness,
               (double)s.width, (double)s.length, (double)s.depth, (double)s.weight, s.enchantments, it->model,
               it->name);
      out += line;
    }
    return out;
  }
  // What world/ holds for a chunk: its file, or the flat chunk made when there is none.
  std::string worldBytes(const KeepCo &c) {
    std::string f = keepFileBytes(keepWorldFile(c.first, c.second));
    if (!f.empty()) return f;
    trelTerrain *flat = initTerrain(terrainEdge, c.first, c.second, terrainScale / terrainEdge);
    std::string out = keepChunkBytes(flat);
    freeTerrain(flat);
    return out;
  }
  // The player gave up what was unsaved: what they made is what world/ holds.
  void recordIsTheWorld() {
    for (auto &c : record_.chunks) c.second = worldBytes(c.first);
    record_.structures = sortedLines(fileRecords("world/structures"));
    record_.items = fileRecords("world/items");
  }

  // ---- checks in the child: a failure is written down and ends the run ----
  void fail(const std::string &why) {
    std::ofstream o("failure", std::ios::app);
    o << "run " << run_ << ", action " << action_ << " (" << what_ << "): " << why << "\n";
    o.close();
    _exit(2);
  }
  // The world in memory agrees with the record (every recorded chunk that is loaded or held, the structures,
  // the items).
  void checkAgainstRecord() {
    std::map<KeepCo, std::string> now = loadedBytes();
    for (const auto &c : record_.chunks) {
      auto it = now.find(c.first);
      if (it != now.end() && it->second != c.second) {
        fail("chunk (" + std::to_string(c.first.first) + ", " + std::to_string(c.first.second) +
             ") is not as the player made it");
      }
    }
    if (structuresNow() != record_.structures) fail("the placed structures are not the player's");
    if (itemsNow() != record_.items) fail("the items are not the player's");
  }
  void checkOnGround(const char *when) {
    float above = 0.0f;
    if (!unitOnGround(teras, gMem, &above)) {
      char where[200] = {0};
      snprintf(where, sizeof where,
               " (type %d, %f above it, %f from the nearest face, at (%f, %f, %f) of chunk (%d, %d))", gMem->typeIndex,
               above, groundDistance(teras, gMem), gMem->position[0], gMem->position[1], gMem->position[2],
               gMem->chunkCoords[0], gMem->chunkCoords[1]);
      size_t tail = out_.size() > 1500 ? out_.size() - 1500 : 0;
      fail(std::string("the walker is not on the ground after ") + when + where + "\nits last lines:\n" +
           out_.substr(tail));
    }
  }
  // After an edit: the chunks it changed, the structures and the items are what the player made now.
  void recordEdit(const std::map<KeepCo, std::string> &before) {
    for (const auto &c : loadedBytes()) {
      auto it = before.find(c.first);
      if (it == before.end() || it->second != c.second) record_.chunks[c.first] = c.second;
    }
    record_.structures = structuresNow();
    record_.items = itemsNow();
  }

  // 1 when the record holds something world/ lacks: a question is then owed before it can be lost.
  bool recordBeyondTheWorld() {
    for (const auto &c : record_.chunks) {
      if (c.second != worldBytes(c.first)) return true;
    }
    return record_.structures != sortedLines(fileRecords("world/structures")) ||
           record_.items != fileRecords("world/items");
  }

  // ---- the player ----
  // A prompt up is answered: the reload prompt at random; the recovery panel with Restore.
  void answerReload() {
    if (uiPrompt != uiPromptReload) {
      if (recordBeyondTheWorld()) fail("the world was reloaded over unsaved work without a question");
      recordIsTheWorld();  // nothing unsaved: reloaded at once
      checkOnGround("a reload");
      return;
    }
    if (rng_() % 3 == 0) {
      what_ += ", Cancel";
      key(SDLK_ESCAPE);
      return;
    }
    what_ += ", Reload";
    key(SDLK_RETURN);
    recordIsTheWorld();
    checkOnGround("a reload");
  }
  // 1 when the program has stopped.
  bool quit() {
    bool owed = recordBeyondTheWorld();
    uiQuitRequest();
    if (running == 0) {
      if (owed) fail("the program quit over unsaved work without a question");
      return true;
    }
    int answer = (int)(rng_() % 3);
    if (answer == 0) {
      what_ += ", Save and quit";
      key(SDLK_RETURN);
    } else if (answer == 1) {
      what_ += ", Quit without saving";
      key('n');
      recordIsTheWorld();
    } else {
      what_ += ", Cancel";
      key(SDLK_ESCAPE);
    }
    return running == 0;
  }
  void walk() {
    int n = 20 + (int)(rng_() % 280);
    if (rng_() % 2) hold('a', 1 + (int)(rng_() % 20));
    what_ = "walk " + std::to_string(n) + " tics";
    hold('w', n);
    tics(5);
  }
  // One action; returns false when the program stopped.
  bool act() {
    int pick = (int)(rng_() % 100);
    std::map<KeepCo, std::string> before = loadedBytes();
    bool edit = false;
    if (pick < 30) {
      int bar = rng_() % 4 == 0 ? 1 : 2;
      int index = bar == 1 ? (int)(rng_() % 5) : (int)(rng_() % 3);
      what_ = "stroke " + std::to_string(bar) + "/" + std::to_string(index);
      stroke(bar, index, 120 + (int)(rng_() % 360), 200 + (int)(rng_() % 190));
      tics(1);  // the next tic: the walker follows the ground the stroke moved under it
      edit = true;
    } else if (pick < 38) {
      what_ = "place a structure";
      placeStructureAt(150 + (int)(rng_() % 300), 220 + (int)(rng_() % 160));
      edit = true;
    } else if (pick < 41) {
      what_ = "make an item";
      createItemStepModel(&myUis.createItem, 1);  // each a model of its own, round the form's list
      confirmItem(rng_() % 2 ? "Axe" : " odd  name ");
      edit = true;
    } else if (pick < 47) {
      bool redo = rng_() % 2;
      what_ = redo ? "redo" : "undo";
      ctrlKey(redo ? 'y' : 'z');
      edit = true;
      checkOnGround(what_.c_str());
    } else if (pick < 66) {
      walk();
    } else if (pick < 71) {
      what_ = "R";
      key('r');
    } else if (pick < 77) {
      what_ = "P";
      key('p');
    } else if (pick < 82) {
      what_ = "C";
      key('c');
    } else if (pick < 87) {
      what_ = "V";
      key('v');
      answerReload();
    } else if (pick < 91) {
      what_ = "Load";
      uiReloadRequest(0);
      answerReload();
    } else if (pick < 95) {
      what_ = "wait for the autosave";
      playUntilAutosave();
    } else if (crash_) {
      what_ = "a short walk";  // the run that crashes never quits
      hold('w', 10);
    } else {
      what_ = "quit";
      if (quit()) {
        saveRecord(record_);
        return false;
      }
    }
    if (edit) recordEdit(before);
    saveRecord(record_);
    checkAgainstRecord();
    tally(what_);
    return true;
  }
  // What the session did, for the test's own output: actions by kind, the farthest walk, the most held chunks.
  void tally(const std::string &what) {
    std::string kind = what.substr(0, what.find_first_of("0123456789"));
    counts_[kind]++;
    long long far = terHexDistance(gMem->chunkCoords[0], gMem->chunkCoords[1], 0, 0);
    if (far > farthest_) farthest_ = (int)far;
    if (terHeldCount() > mostHeld_) mostHeld_ = terHeldCount();
  }
  void writeTally() {
    std::ofstream o("summary", std::ios::app);
    o << "run " << run_ << ":";
    for (const auto &c : counts_) o << " [" << c.first << "] " << c.second;
    o << "; farthest " << farthest_ << " chunks from the spawn, at most " << mostHeld_ << " held\n";
  }

  // One start of the program in the child: start-up (Restore when offered), actions, the end.
  [[noreturn]] void runChild(int run, unsigned seed, int actions, bool crash) {
    run_ = run;
    crash_ = crash;
    rng_.seed(seed);
    record_ = loadRecord();
    what_ = "start-up";
    start();
    checkOnGround("start-up");
    if (uiPrompt == uiPromptRecover) {
      what_ = "Restore";
      key(SDLK_RETURN);
      checkOnGround("Restore");
    }
    checkAgainstRecord();
    for (action_ = 0; action_ < actions; action_++) {
      if (!act()) {
        writeTally();
        _exit(0);
      }
    }
    if (crash) {
      // Edits at the walker's feet and a structure, a walk that leaves them behind (held), the autosave, the
      // crash: everything made must come back from the recovery.
      writeTally();
      what_ = "edits, a walk away, the autosave, then SIGKILL";
      if (savingOn) key('p');  // with saving off the chunks the walk leaves stay held
      key('r');
      std::map<KeepCo, std::string> before = loadedBytes();
      int x = 0, y = 0;
      for (int i = 0; i < 3 && pixelAtUnit(&x, &y); i++) stroke(2, 1, x, y);
      placeStructureAt(300, 300);
      recordEdit(before);
      saveRecord(record_);
      hold('w', 300);
      checkAgainstRecord();
      playUntilAutosave();
      checkAgainstRecord();
      if (terHeldCount() == 0) fail("the walk held no chunk: the crash would test less than it should");
      kill(getpid(), SIGKILL);
    }
    // The session goes on in the next start: quit as the player answers (cancelled quits are asked again).
    for (int k = 0; k < 10; k++) {
      action_++;
      what_ = "the last quit";
      bool stopped = quit();
      tally(what_);
      if (stopped) {
        saveRecord(record_);
        writeTally();
        _exit(0);
      }
    }
    uiQuitRequest();
    key('n');
    recordIsTheWorld();
    saveRecord(record_);
    _exit(0);
  }

  // The final start: what world/ and the recovery offer hold, against the record.
  [[noreturn]] void verifyChild() {
    run_ = 99;
    record_ = loadRecord();
    what_ = "the last start";
    start();
    if (uiPrompt == uiPromptRecover) key(SDLK_RETURN);
    checkOnGround("the last start");
    std::map<KeepCo, std::string> now = loadedBytes();
    for (const auto &c : record_.chunks) {
      auto it = now.find(c.first);
      std::string held = it != now.end() ? it->second : worldBytes(c.first);
      if (held != c.second) {
        fail("world/ and the recovery lack chunk (" + std::to_string(c.first.first) + ", " +
             std::to_string(c.first.second) + ") as the player made it");
      }
    }
    if (structuresNow() != record_.structures) fail("world/ and the recovery lack the player's structures");
    if (itemsNow() != record_.items) fail("world/ and the recovery lack the player's items");
    std::ofstream("verified") << record_.chunks.size() << " chunks\n";
    _exit(0);
  }

  // Runs f in a child process with its output in log; returns its exit status (or 128 + signal).
  int inChild(const std::string &log, const std::function<void()> &f) {
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
      FILE *out = freopen(log.c_str(), "w", stdout);
      if (out == nullptr) _exit(3);
      dup2(fileno(stdout), 2);
      f();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string failureText() {
    std::string f = keepFileBytes("failure");
    return f.empty() ? "(no failure written)" : f;
  }

  std::mt19937 rng_;
  Record record_;
  std::map<std::string, int> counts_;
  int farthest_ = 0;
  int mostHeld_ = 0;
  int run_ = 0;
  bool crash_ = false;
  int action_ = 0;
  std::string what_;
};

// Six starts of the program over one world: the third ends in a SIGKILL, each of the others in a quit as the
// player answers it; then a last start checks world/ plus the recovery against the record.
TEST_F(KeepSession, WhatThePlayerMadeIsNeverLost) {
  const unsigned seeds[] = {11u, 23u};
  for (unsigned seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ASSERT_EQ(system("rm -rf world world-recovery record failure verified && mkdir world"), 0);
    for (int run = 0; run < 6; run++) {
      bool crash = run == 2;
      int status = inChild("run" + std::to_string(run) + ".log",
                           [&] { runChild(run, seed * 100 + (unsigned)run, 45, crash); });
      ASSERT_EQ(status, crash ? 128 + SIGKILL : 0) << failureText();
    }
    int status = inChild("verify.log", [&] { verifyChild(); });
    ASSERT_EQ(status, 0) << failureText();
    EXPECT_TRUE(keepExists("verified"));
    Record r = loadRecord();
    EXPECT_FALSE(r.chunks.empty()) << "the session changed no chunk: it tests nothing";
    printf("seed %u: %zu chunks made\n%s", seed, r.chunks.size(), keepFileBytes("summary").c_str());
    remove("summary");
  }
}

}  // namespace
