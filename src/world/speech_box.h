// Speech boxes and speech text: the drawing of a line of speech on screen. A
// speech box is a tiled frame around wrapped text; its look follows the line's
// speech style (speech_lines.h): a box with a tail pointing at the speaker
// (speak, talkover), a monologue box without tail (voiceovers), a box against
// a screen edge with a side tail (out-of-view speech), or a jagged box (phone
// lines and sound-effect announcements). Plain speech text is wrapped text in
// the speaker's colour without a box (classic speech, subtitles, notices).
//
// Positions are logical screen pixels. The box images are "ui/speechbox",
// "ui/monologue_box" and "ui/jaggedbox" from the graphics caches; the fonts
// and box widths come from SizePicker. Without an image or a font nothing is
// drawn. Free functions, so that the movie player's subtitles (style 2) and the
// game's notices can use them too. Main thread only.
#pragma once

#include <string>

#include "system/system.h"

class GameObject;

// Tails of a tailed box, and the position biases that push a box against a
// screen edge; drawSpeechText's placements use the bias numbers.
constexpr int SPEECH_TAIL_LEFT = 0;
constexpr int SPEECH_TAIL_CENTRE = 1;
constexpr int SPEECH_TAIL_RIGHT = 2;
constexpr int SPEECH_BIAS_NONE = 0;
constexpr int SPEECH_BIAS_LEFT = 1;
constexpr int SPEECH_BIAS_RIGHT = 2;
constexpr int SPEECH_BIAS_TOP = 3;
constexpr int SPEECH_BIAS_BOTTOM = 4;

// The box's fill and the tint of its border.
constexpr Colour SPEECH_BOX_COLOUR = {255, 255, 255, 200};
constexpr Colour SPEECH_BOX_TEXT_COLOUR = {0, 0, 0, 255};
// A sound-effect announcement in plain text.
constexpr Colour SPEECH_SFX_TEXT_COLOUR = {255, 255, 0, 255};

// A box around text pointing at the speaker at (x, y); a negative y points the
// tail up from below the point. style is a SpeechStyle; tail and bias as above.
void drawSpeechBox(float x, float y, const char* text, int style, int tail, int bias);

// Wrapped text without a box, centred above (x, y) and kept within 5 % margins;
// placement 1 and 2 put it against the left or right margin, 3 and 4 at the top
// or bottom.
void drawSpeechText(float x, float y, const char* text, Colour colour, int placement);

// The speaker's current line at (x, y), as the location's drawing places it: in
// its speech box, or as plain text when the interface asks for it.
void kz8_draw_speech_line(GameObject* speaker, float x, float y, bool plainText);
