// A stand-in for the running game as the receiver of the world's events
// (world/world_events.h), for tests of the world and the scripts without an
// interface. It is g_worldEvents from its construction (or from install(), for
// a test that makes a Game after it) and puts back what was there when it goes.
// It writes each event into `events` in order ("inputOff", "sceneEnded",
// "speakerStarted pim", "carriedItemGiven tamsel key 0" ...), keeps the speech
// lines it is asked to draw in `lines`, and answers every question from its
// fields.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "world/game_object.h"
#include "world/speech_box.h"
#include "world/world_events.h"

namespace kz8test {

class FakeWorldEvents : public WorldEvents {
 public:
  FakeWorldEvents() { install(); }
  ~FakeWorldEvents() override {
    if (g_worldEvents == this) g_worldEvents = m_previous;
  }
  FakeWorldEvents(const FakeWorldEvents&) = delete;
  FakeWorldEvents& operator=(const FakeWorldEvents&) = delete;

  // Takes over from whatever answers now (a Game made after the fake).
  void install() {
    if (g_worldEvents == this) return;
    m_previous = g_worldEvents;
    g_worldEvents = this;
  }

  void inputOff() override { record("inputOff"); }
  void clearCameraDragPoint() override { record("clearCameraDragPoint"); }
  void speakerStarted(const char* name) override { record(std::string("speakerStarted ") + name); }
  void sceneEnded() override { record("sceneEnded"); }
  void autosaveRequested() override { record("autosaveRequested"); }
  void cancelInventoryReopen() override { record("cancelInventoryReopen"); }
  void releaseLiftedObject() override { record("releaseLiftedObject"); }
  void dropLiftedObject() override { record("dropLiftedObject"); }
  void addTutorialLine(const char* key) override { record(std::string("addTutorialLine ") + key); }
  void playerChanged() override { record("playerChanged"); }
  void drawPuzzles() override { record("drawPuzzles"); }
  void drawInterface() override { record("drawInterface"); }
  // Kept in `lines`; drawn as the game draws them (boxes, not plain text) when
  // drawLines is set.
  void drawSpeechLine(GameObject* speaker, float x, float y) override {
    lines.push_back({speaker->m_name, x, y});
    if (drawLines) kz8_draw_speech_line(speaker, x, y, false);
  }
  void carriedItemGiven(const char* owner, const char* item, int32_t type) override {
    record(std::string("carriedItemGiven ") + owner + " " + item + " " + std::to_string(type));
  }
  void carriedItemTaken(const char* owner, const char* item) override {
    record(std::string("carriedItemTaken ") + owner + " " + item);
  }
  void clearSpeechMenus() override { record("clearSpeechMenus"); }

  InterfaceState interfaceState() override { return ui; }
  bool speechWaitsForClick() override { return waitsForClick; }
  // The lifted slot is dragged as `drag` says.
  bool liftDrag(int slot, LiftDrag* out) override {
    if (slot != liftedSlot) return false;
    *out = drag;
    return true;
  }
  int32_t liftedObject(LiftDrag* out) override {
    *out = drag;
    return liftedSlot;
  }

  bool isChosenSubject(const char* subject) override { return has(chosen, subject); }
  void setSubjectHandled() override { handled = true; }
  bool subjectHandled() override { return handled; }
  bool isSelectedItem(const char* item) override { return has(selected, item); }
  bool playerHolds(const char* item) override { return has(carried, item); }
  void requireSubjects() override { requireCalls++; }
  bool hasSubjectsLeft() override { return subjectsLeft-- > 0; }
  bool hasLoopSubjectsLeft() override { return loopSubjectsLeft-- > 0; }
  void runSpeechItemMissing() override { missingRuns++; }
  void lowerSpeechMenuLevel() override { levelsLowered++; }
  bool speechMenuExited() override { return exited; }
  bool noSubjectMatched() override { return noMatch; }

  // How many times the event was raised ("inputOff").
  int count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }

  struct Line {
    std::string speaker;
    float x, y;
  };

  std::vector<std::string> events;
  std::vector<Line> lines;
  bool drawLines = false;

  // The interface (none unless a test says so) and the lift.
  InterfaceState ui;
  bool waitsForClick = false;
  int32_t liftedSlot = NO_OBJECT;
  LiftDrag drag;

  // The speech menu and the carried items.
  std::vector<std::string> chosen, selected, carried;
  bool handled = false, exited = false, noMatch = false;
  int subjectsLeft = 0, loopSubjectsLeft = 0;
  int missingRuns = 0, levelsLowered = 0, requireCalls = 0;

 private:
  void record(std::string event) { events.push_back(std::move(event)); }
  static bool has(const std::vector<std::string>& list, const char* name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  }

  WorldEvents* m_previous = nullptr;
};

}  // namespace kz8test
