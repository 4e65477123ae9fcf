// kz8-data speech: writes an "AUFS" speech archive, from a folder of Ogg
// Vorbis recordings named by their text keys, or by speaking a list of lines
// with the voice generator (voice.h); and the lip-sync test voice.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

#include "audio/speech_format.h"
#include "core/hash.h"
#include "synth.h"
#include "tool.h"
#include "tool_io.h"
#include "voice.h"

namespace {

// The help text handed to KZ8DATA_COMMAND at the end of the file; the archive layout it describes
// is the one writeArchive lays out.
const char* const USAGE =
    "usage: kz8-data speech DIR OUT.kzs\n"
    "       kz8-data speech --lines LIST --voices VOICES [--babble] OUT.kzs\n"
    "       kz8-data speech --test-voice PATTERN OUT.ogg|OUT.wav\n"
    "\n"
    "Writes the speech archive of one language: \"AUFS\", the entry count, the\n"
    "directory of {id, offset, size} sorted by id (the hash of the key, as an\n"
    "unsigned number), then the recordings, each an Ogg Vorbis file. Keys whose\n"
    "hashes collide are refused, and nothing is written.\n"
    "\n"
    "DIR: every file DIR/<key>.ogg becomes the recording of the text key <key>;\n"
    "empty files and files that are not Ogg streams are refused.\n"
    "\n"
    "--lines: every line of LIST (KEY<TAB>VOICE<TAB>TEXT; '#' at the start of a\n"
    "line is a comment; the text takes the escapes \\n, \\t, \\\\ and \\xHH) is\n"
    "spoken by its voice from VOICES and stored as mono 22,050 Hz Ogg Vorbis.\n"
    "A speech voice is spoken by espeak-ng when it is installed and the voice\n"
    "names one, else (and always with --babble, which gives the same bytes on\n"
    "every machine) by the babble synthesiser: 70 ms per character, syllables\n"
    "at the voice's rate, a band-limited sawtooth at its pitch through two\n"
    "formant filters, noise bursts for consonants, silence at blanks, so the\n"
    "loudness rises and falls as the engine's lip-sync expects. Then the\n"
    "voice's effect, and a level at which the lip-sync opens the mouth on\n"
    "every syllable without overflowing its sum.\n"
    "\n"
    "VOICES: one voice a line, NAME SETTING=VALUE..., '#' starts a comment:\n"
    "  kind=speech|chirp|purr   speech (default), or a cat's chirps and meows\n"
    "                           (glides of 500 to 900 Hz) or purr\n"
    "  pitch=HZ [180]  rate=SYLLABLES_PER_SECOND 4..6 [5]  formants=SCALE [1]\n"
    "                           the babble voice (formants: 1 a man's, ~1.15 a\n"
    "                           woman's)\n"
    "  espeak=VOICE espeak-pitch=0..99 [50] espeak-speed=WPM [160]\n"
    "                           the espeak-ng voice (-v, -p, -s)\n"
    "  effect=none|phone|echo|reverb   phone: the 300 to 3400 Hz band, slightly\n"
    "                           overdriven, a faint crackle; echo: a 120 ms echo;\n"
    "                           reverb: a light room\n"
    "  gain=DB [0]              the level against the other voices, -24 to +3\n"
    "\n"
    "--test-voice: a voice for lip-sync tests, one 200 ms segment per character\n"
    "of PATTERN: 1 a steady loud buzz, 0 silence (\"1010\" is 800 ms). Written\n"
    "as Ogg Vorbis, or as WAV when OUT ends in .wav.\n";

// Speech wants less than music: at quality 0.2 the demo's 233 lines take 3.6 MB.
const float SPEECH_QUALITY = 0.2f;

// One archive member: the text key, kept so that a hash clash can name both keys, and the complete
// encoded Ogg file.
struct Recording {
  std::string key;
  Bytes bytes;
};

// Eight lower-case hex digits with leading zeros, so a hash of 0x1a2b prints as 00001a2b in the
// clash message.
std::string hex(uint32_t value) {
  char text[16];
  snprintf(text, sizeof(text), "%08x", value);
  return text;
}

// Builds the whole archive in memory and writes it with one call, so a failure here leaves no
// partial file. The directory follows the map's order, which is ascending unsigned id; each offset
// counts from the start of the file, and the first recording begins right after the header and the
// full directory. Returns 0, or tool_fail's result.
int writeArchive(const std::map<uint32_t, Recording>& byId, const std::string& outPath) {
  Bytes out;
  put_bytes(out, SPEECH_ARCHIVE_MAGIC, 4);
  put_u32(out, static_cast<uint32_t>(byId.size()));
  // Kept in 64 bits so the sum in the next check can exceed UINT32_MAX without wrapping before it
  // is narrowed to the 32-bit field; with three recordings it starts at SPEECH_HEADER_BYTES + 3 *
  // SPEECH_ENTRY_BYTES.
  uint64_t offset = SPEECH_HEADER_BYTES + uint64_t{SPEECH_ENTRY_BYTES} * byId.size();
  for (const auto& [id, recording] : byId) {
    if (offset + recording.bytes.size() > UINT32_MAX) return tool_fail("speech: the archive would pass 4 GiB");
    put_u32(out, id);
    put_u32(out, static_cast<uint32_t>(offset));
    put_u32(out, static_cast<uint32_t>(recording.bytes.size()));
    offset += recording.bytes.size();
  }
  // The bodies go out in the same map order in which the offsets were summed, so each lands where
  // its directory entry points.
  for (const auto& [id, recording] : byId) put_bytes(out, recording.bytes.data(), recording.bytes.size());
  if (!tool_write_file(outPath, out)) return tool_fail("speech: cannot write " + outPath);
  return 0;
}

// Adds a recording under its key's hash; a collision is an error message.
std::string addRecording(std::map<uint32_t, Recording>& byId, Recording recording) {
  // On a clash the recording already in the map stays and the new one is dropped with the
  // moved-from parameter.
  const uint32_t id = kz8_hash(recording.key.c_str());
  auto it = byId.find(id);
  if (it != byId.end())
    return "keys '" + it->second.key + "' and '" + recording.key + "' have the same hash " + hex(id) +
           "; nothing written";
  byId[id] = std::move(recording);
  return "";
}

// Each file of DIR becomes one recording; the first misnamed, unreadable or non-Ogg file or hash
// clash ends the run before writeArchive is reached, so nothing is written. tool_list_files
// reports a folder it cannot read by throwing, which becomes the usual failure code.
int runFolder(const std::string& dir, const std::string& outPath) {
  std::vector<std::string> files;
  try {
    files = tool_list_files(dir);
  } catch (const std::exception& e) {
    return tool_fail("speech: cannot read " + dir + ": " + e.what());
  }
  std::map<uint32_t, Recording> byId;  // ordered by unsigned id
  const std::string extension = ".ogg";
  for (const std::string& file : files) {
    // A case-sensitive suffix test on a name longer than the suffix: "x.ogg" gives the key "x",
    // while a file named just ".ogg" or "a.OGG" is refused.
    if (file.size() <= extension.size() || file.compare(file.size() - extension.size(), extension.size(), extension))
      return tool_fail("speech: " + file + " is not named <key>.ogg");
    Recording recording;
    recording.key = file.substr(0, file.size() - extension.size());
    if (!tool_read_file(dir + "/" + file, &recording.bytes)) return tool_fail("speech: cannot read " + file);
    // Only the four-byte capture pattern at the start is checked, which also refuses empty and
    // short files; the rest of the stream is stored as it is.
    if (recording.bytes.size() < 4 || memcmp(recording.bytes.data(), "OggS", 4) != 0)
      return tool_fail("speech: " + file + " is not an Ogg file");
    std::string clash = addRecording(byId, std::move(recording));
    if (!clash.empty()) return tool_fail("speech: " + clash);
  }
  return writeArchive(byId, outPath);
}

// ---------------------------------------------------------------------------
// Speaking a line list
// ---------------------------------------------------------------------------

struct Line {
  // where is "LIST:number", the place put before every message about the line.
  std::string key, voice, text, where;
};

// The value 0 to 15 of one hex digit in either case, or -1.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expands the escapes of a TEXT field into *out; false for a backslash at the end, an unknown
// escape, or \x without two hex digits. For example a\x41b gives aAb, and \x00 puts a zero byte
// into the string.
bool unescape(const std::string& in, std::string* out) {
  out->clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      *out += in[i];
      continue;
    }
    if (++i == in.size()) return false;
    switch (in[i]) {
      case 'n': *out += '\n'; break;
      case 't': *out += '\t'; break;
      case '\\': *out += '\\'; break;
      case 'x': {
        // low is only looked at when two characters follow and high is valid, so the one test of
        // low covers every short or bad \x; "\x4" at the end gives high = -1 and is refused.
        int high = i + 2 < in.size() ? hexDigit(in[i + 1]) : -1, low = high >= 0 ? hexDigit(in[i + 2]) : -1;
        if (low < 0) return false;
        *out += static_cast<char>(high * 16 + low);
        // Steps over the two digits; the loop's ++i then moves past the last one.
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return true;
}

// Parses LIST into *out in file order; the first bad line sets *error and returns false. number
// counts every physical line, comments and blanks included, so where matches what an editor shows.
bool readLines(const std::string& path, std::vector<Line>* out, std::string* error) {
  std::ifstream in(path);
  // The comma expression stores the message and then returns false; the same idiom recurs below.
  if (!in) return *error = "cannot read " + path, false;
  std::map<std::string, bool> seen;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    // Drops the carriage return of CRLF files, so the TEXT does not end in a stray '\r'.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty() || text[0] == '#') continue;
    Line line;
    line.where = path + ":" + std::to_string(number);
    // tab2 stays npos when there is no first tab, so the single check below covers one or both
    // tabs missing; tabs after the second belong to the TEXT.
    size_t tab1 = text.find('\t'), tab2 = tab1 == std::string::npos ? tab1 : text.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) return *error = line.where + ": a line is KEY<TAB>VOICE<TAB>TEXT", false;
    line.key = text.substr(0, tab1);
    line.voice = text.substr(tab1 + 1, tab2 - tab1 - 1);
    if (line.key.empty() || line.voice.empty()) return *error = line.where + ": an empty key or voice", false;
    if (!unescape(text.substr(tab2 + 1), &line.text)) return *error = line.where + ": a bad escape", false;
    if (line.text.empty()) return *error = line.where + ": no text to speak for " + line.key, false;
    // The first lookup of a key inserts false, so only a repeated key is refused; runLines
    // therefore never hands addRecording two equal keys.
    if (seen[line.key]) return *error = line.where + ": a second line " + line.key, false;
    seen[line.key] = true;
    out->push_back(line);
  }
  return true;
}

// Speaks and encodes one line; an error message, or "" when it went well.
std::string speakLine(const Line& line, const VoiceSpec& voice, bool useEspeak, Recording* out) {
  // The seed depends only on the key, so a line sounds the same whichever thread takes it and in
  // whatever order; it also serves as the Ogg stream serial number.
  const uint32_t seed = kz8_hash(line.key.c_str());
  SynthSound sound;
  std::string error;
  // *out is touched only after speech succeeds, and each call writes only the Recording it was
  // given.
  if (!voice_speak(line.text, voice, seed, useEspeak, &sound, &error)) return line.where + ": " + error;
  out->key = line.key;
  if (!ogg_encode(sound, SPEECH_QUALITY, static_cast<int>(seed), &out->bytes, &error))
    return line.where + ": " + error;
  return "";
}

// Options may come in any order; the one argument not starting with '-' is OUT. An option whose
// value is missing, as a trailing --lines, falls through to the '-' test and is refused as
// incomplete.
int runLines(const ToolArgs& args) {
  std::string listPath, voicesPath, outPath;
  bool babble = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--lines" && i + 1 < args.size()) listPath = args[++i];
    else if (args[i] == "--voices" && i + 1 < args.size()) voicesPath = args[++i];
    else if (args[i] == "--babble") babble = true;
    else if (!args[i].empty() && args[i][0] == '-') return tool_fail("speech: unknown or incomplete option " + args[i]);
    else if (outPath.empty()) outPath = args[i];
    else return tool_fail("speech: more than one OUT.kzs");
  }
  if (listPath.empty() || voicesPath.empty() || outPath.empty())
    return tool_fail("speech --lines takes LIST, --voices VOICES and OUT.kzs (see --help)");
  std::map<std::string, VoiceSpec> voices;
  std::vector<Line> lines;
  std::string error;
  // Short-circuit: LIST is read only once VOICES has been read, so error holds the first failure.
  if (!voice_read_table(voicesPath, &voices, &error) || !readLines(listPath, &lines, &error))
    return tool_fail("speech: " + error);
  // Every voice name is checked before any line is spoken, so a misspelt voice costs no synthesis
  // time.
  for (const Line& line : lines)
    if (!voices.count(line.voice)) return tool_fail("speech: " + line.where + ": unknown voice " + line.voice);
  // Decided once for the whole run, so every line uses the same engine; --babble skips the
  // espeak-ng probe.
  const bool useEspeak = !babble && voice_espeak_available();

  // Pre-sized so each worker writes only the slots of the indices it takes; next++ is an atomic
  // fetch-and-add, so each index is handed out exactly once.
  std::vector<Recording> recordings(lines.size());
  std::vector<std::string> errors(lines.size());
  std::atomic<size_t> next{0};
  auto worker = [&]() {
    for (size_t i; (i = next++) < lines.size();)
      errors[i] = speakLine(lines[i], voices.at(lines[i].voice), useEspeak, &recordings[i]);
  };
  std::vector<std::thread> pool;
  // hardware_concurrency may report 0, which max raises to 1; the cap is 16. The calling thread is
  // one of the workers, so only threads - 1 are started, e.g. seven extra threads on an eight-core
  // machine.
  const unsigned threads = std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();

  std::map<uint32_t, Recording> byId;
  // Results are taken in list order after every thread has joined, so the message reported is the
  // earliest failing line's rather than the first to fail in time, and any failure writes nothing.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!errors[i].empty()) return tool_fail("speech: " + errors[i]);
    std::string clash = addRecording(byId, std::move(recordings[i]));
    if (!clash.empty()) return tool_fail("speech: " + clash);
  }
  return writeArchive(byId, outPath);
}

// args[0] is --test-voice, args[1] the pattern and args[2] the output path; the Ogg serial number
// comes from the pattern's hash, so the same pattern gives the same bytes.
int runTestVoice(const ToolArgs& args) {
  if (args.size() != 3) return tool_fail("speech --test-voice takes PATTERN and OUT (see --help)");
  SynthSound sound;
  std::string error;
  if (!voice_test_segments(args[1], &sound, &error)) return tool_fail("speech: " + error);
  const std::string& outPath = args[2];
  Bytes bytes;
  // A case-sensitive .wav suffix on a name longer than the suffix picks WAV; any other name gets
  // Ogg Vorbis.
  if (outPath.size() > 4 && outPath.compare(outPath.size() - 4, 4, ".wav") == 0) {
    bytes = wav_write(sound);
  } else if (!ogg_encode(sound, SPEECH_QUALITY, static_cast<int>(kz8_hash(args[1].c_str())), &bytes, &error)) {
    return tool_fail("speech: " + error);
  }
  if (!tool_write_file(outPath, bytes)) return tool_fail("speech: cannot write " + outPath);
  return 0;
}

// --test-voice is recognised only as the first argument and --lines anywhere; without either,
// exactly DIR and OUT are expected.
int runSpeech(const ToolArgs& args) {
  if (!args.empty() && args[0] == "--test-voice") return runTestVoice(args);
  for (const std::string& arg : args)
    if (arg == "--lines") return runLines(args);
  if (args.size() != 2) return tool_fail("speech takes DIR and OUT.kzs (see --help)");
  return runFolder(args[0], args[1]);
}

}  // namespace

// Registers the command name, its one-line summary, the help text and runSpeech as its entry
// point.
KZ8DATA_COMMAND(speech, "speech", "AUFS speech archive from Ogg recordings or spoken lines; a lip-sync test voice",
                USAGE, runSpeech);
