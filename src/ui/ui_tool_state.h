// The developer tools' editing state: what the interface record keeps
// (UiToolState, one per UI) and what outlives a UI (UiToolStatics, one
// per process: the chosen scale line and light, and the grid editor's view
// drag), with the keys that enter the tools when the engine runs with
// "--dev-tools". Main thread only.
#pragma once

#include <cstdint>

// Scale-editor drag states (and the handle under the pointer).
enum ScaleDrag : int32_t {
  SCALE_DRAG_NONE = 0,
  SCALE_DRAG_LINE_1 = 1,
  SCALE_DRAG_LINE_2 = 2,
  SCALE_DRAG_SCALE_1 = 3,
  SCALE_DRAG_SCALE_2 = 4,
  SCALE_DRAG_PLAYER = 5,
};

// The tool keys: SDL key codes of F5 to F11 (scan code with bit 30 set), and
// the polygon editors' letters.
constexpr int32_t UI_KEY_F5 = 0x4000003E;   // scale-line editor
constexpr int32_t UI_KEY_F6 = 0x4000003F;   // lights view
constexpr int32_t UI_KEY_F7 = 0x40000040;   // walk-grid editor
constexpr int32_t UI_KEY_F8 = 0x40000041;   // pointer only
constexpr int32_t UI_KEY_F9 = 0x40000042;   // hotspot-polygon editor
constexpr int32_t UI_KEY_F10 = 0x40000043;  // walk-area editor
constexpr int32_t UI_KEY_F11 = 0x40000044;  // plain tool view
constexpr int32_t UI_KEY_WRITE = 119;       // "w": print the polygon
constexpr int32_t UI_KEY_INSERT = 105;      // "i": a vertex after the picked one
constexpr int32_t UI_KEY_DELETE = 100;      // "d": the picked vertex goes

constexpr float SCALE_DRAG_RATE = 0.001f;   // scale per pixel from the screen's middle
constexpr float SCALE_LINE_REACH = 5.0f;    // pixels from a line (left edge) or a scale handle's centre
constexpr float SCALE_LINE_EDGE = 20.0f;    // a line is taken at the screen's left edge
constexpr float SCALE_VALUE_REACH = 10.0f;  // pixels from a line, at the screen's middle
constexpr float LIGHT_HANDLE_REACH_SQ = 25.0f;

struct UiToolState {
  int32_t scaleDrag = SCALE_DRAG_NONE;
  int32_t lightDrag = 0;        // 1 while a light's handle is dragged
  bool overLightHandle = false;
  float pointerWorldX = 0.0f;   // the pointer in world units
  float pointerWorldY = 0.0f;
  float scaleAtDragStart = 0.0f;
  bool vertexPicked = false;
  int32_t pickedObject = -1;    // the object whose hotspot vertex is picked
  bool polygonSelected = false;
  bool pressLatch = false;      // the left button was down last frame
  int32_t scaleHandle = SCALE_DRAG_NONE;  // what a press would start dragging
};

struct UiToolStatics {
  int32_t selectedScale = 0;
  int32_t selectedLight = 0;   // 0 .. MAX_lights - 1
  bool lightVector1 = true;    // the selected light's first point, else its second
  bool nextLightPending = false;
  bool gridViewDrag = false;
};

UiToolStatics& kz8_tool_statics();
