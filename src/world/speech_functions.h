// The script functions of speech: "speak", "speak_wait", "talkover",
// "unstacked_talkover", "gesture", "voiceover_wait", "oov_wait",
// "sfx_announce", "debug_announce", "set_speech_position_bias",
// "set_speechbox_coord", "set_speechbox_tail" and "auto_tails". They find the
// speaker (with each function's fallbacks), queue its line (speech_lines.h) and
// make the scene wait where the function says so.
//
// The function table has checked each call's count and context before an
// effect runs. Main thread only.
#pragma once

// Installs the effects of the speech functions.
void kz8_install_speech_functions();
