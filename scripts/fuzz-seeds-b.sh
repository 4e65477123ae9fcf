#!/usr/bin/env bash
# Seed recipes of the fuzzing targets for scripts, speech, sound, movies and
# saved games. Sourced by scripts/fuzz-seeds.sh: each function
# seeds_<target> OUTDIR fills OUTDIR with seed inputs of that target, made from
# the demo data and the data tool of the normal build.
#   KZ8_SEED_TOOL  the data tool (default: build/kz8-data of the repository)
#   KZ8_SEED_DATA  the built demo data (default: build/demo-data)
#   KZ8_SEED_DEMO  the demo's sources (default: demo/)

_seeds_b_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
: "${KZ8_SEED_TOOL:=$_seeds_b_root/build/kz8-data}"
: "${KZ8_SEED_DATA:=$_seeds_b_root/build/demo-data}"
: "${KZ8_SEED_DEMO:=$_seeds_b_root/demo}"

_seeds_b_tool() { "$KZ8_SEED_TOOL" "$@"; }

# A little-endian u16 on standard output.
_seeds_b_u16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }

# A short sound description: NAME RATE CHANNELS LENGTH [loop].
_seeds_b_sound() {
  local file=$1 rate=$2 channels=$3 length=$4 loop=${5:-}
  cat > "$file" <<DESC
format rate=$rate channels=$channels length=$length $loop
tone at=0 dur=$length note=A4 amp=0.4 release=0.05
noise at=0.05 dur=0.1 amp=0.1 lowpass=2000
DESC
}

# Scripts: u16 length of the function list, the list, then the compiled file
# (the layout fuzz_script reads), for the globals and every demo location, and
# two small hand-written ones.
seeds_fuzz_script() {
  local out=$1 work name dir path
  mkdir -p "$out"
  work=$(mktemp -d)
  for dir in globals "$KZ8_SEED_DEMO"/locations/*/; do
    name=$(basename "$dir")
    [ "$name" = globals ] && path=globals || path=locations/$name
    _seeds_b_tool cat "$KZ8_SEED_DATA/general.kz8a" "$path/compiled.kessa" > "$work/kessa" 2>/dev/null || continue
    _seeds_b_tool cat "$KZ8_SEED_DATA/general.kz8a" "$path/compiled.kessa.funct" > "$work/funct" 2>/dev/null || continue
    { _seeds_b_u16 "$(stat -c %s "$work/funct")"; cat "$work/funct" "$work/kessa"; } > "$out/demo-$name"
  done
  cat > "$work/small.kasm" <<'KASM'
.funct table
.script "loop"
.logic
top:
    inc $a
    if $a < 3 else @done
    wait_global $b 1
    goto @top
done:
    random $b 4
    set $result = call pause 5
    call change_location "attic"
    end
.script "scene"
.scene
    call scene_wait "pim"
    if_holds_item "key" else @out
    speech_loop
    if_within "pim" 0 0 640 480 else @out
    end_loop
out:
    finish
KASM
  if _seeds_b_tool script -Wno-sig -o "$work/small" "$work/small.kasm" > /dev/null 2>&1; then
    { _seeds_b_u16 "$(stat -c %s "$work/small/compiled.kessa.funct")"
      cat "$work/small/compiled.kessa.funct" "$work/small/compiled.kessa"; } > "$out/small"
  fi
  rm -rf "$work"
}

# Speech archives: three short recordings under their keys.
seeds_fuzz_speech_archive() {
  local out=$1 work key
  mkdir -p "$out"
  work=$(mktemp -d)
  mkdir -p "$work/lines"
  for key in line_1 line_2 pim_meow; do
    _seeds_b_sound "$work/$key.synth" 8000 1 0.2
    _seeds_b_tool ogg --quality 0 "$work/$key.synth" "$work/lines/$key.ogg" > /dev/null
  done
  _seeds_b_tool speech "$work/lines" "$out/three.kzs" > /dev/null
  # One line alone.
  rm "$work/lines/line_2.ogg" "$work/lines/pim_meow.ogg"
  _seeds_b_tool speech "$work/lines" "$out/one.kzs" > /dev/null
  rm -rf "$work"
}

# Whole Ogg Vorbis files: made mono and stereo, and a few of the demo's effects.
seeds_fuzz_vorbis_memory() {
  local out=$1 work name
  mkdir -p "$out"
  work=$(mktemp -d)
  _seeds_b_sound "$work/mono.synth" 11025 1 0.3
  _seeds_b_sound "$work/stereo.synth" 22050 2 0.2
  _seeds_b_tool ogg --quality 0 "$work/mono.synth" "$out/mono.ogg" > /dev/null
  _seeds_b_tool ogg --quality 0 "$work/stereo.synth" "$out/stereo.ogg" > /dev/null
  for name in chime_1 pin_drop UI_menu_click; do
    _seeds_b_tool cat "$KZ8_SEED_DATA/sfx.kz8a" "audio/sfx/$name.ogg" > "$out/$name.ogg" 2>/dev/null ||
      rm -f "$out/$name.ogg"
  done
  rm -rf "$work"
}

# Music tracks: short loops (each shorter than the stream's four buffers, so
# the loop seek runs) and the first 64 KB of a demo track.
seeds_fuzz_music_stream() {
  local out=$1 work
  mkdir -p "$out"
  work=$(mktemp -d)
  _seeds_b_sound "$work/loop.synth" 22050 2 0.5 loop
  _seeds_b_sound "$work/mono.synth" 44100 1 0.3 loop
  _seeds_b_tool ogg --quality 0 "$work/loop.synth" "$out/loop.ogg" > /dev/null
  _seeds_b_tool ogg --quality 0 "$work/mono.synth" "$out/mono.ogg" > /dev/null
  if _seeds_b_tool cat "$KZ8_SEED_DATA/music.kz8a" audio/music/roof_wind.ogg > "$work/track.ogg" 2>/dev/null; then
    head -c 65536 "$work/track.ogg" > "$out/roof_wind_head.ogg"
  fi
  rm -rf "$work"
}

# Movies: small clips without sound, with mono and stereo sound, with a picture
# region, with held frames and an alpha half.
seeds_fuzz_theora() {
  local out=$1
  mkdir -p "$out"
  _seeds_b_tool movie "$out/pattern.ogv" --size 32x32 --quality 10 --frame 'pattern*6' > /dev/null
  _seeds_b_tool movie "$out/tone_mono.ogv" --size 16x16 --quality 5 --fps 10 --frame '128,128,128*4' \
    --tone 440 --rate 8000 --channels 1 > /dev/null
  _seeds_b_tool movie "$out/tone_stereo.ogv" --size 32x16 --quality 5 --fps 12 --frame 'pattern*3' \
    --frame '40,200,60*3' --tone 220 --rate 11025 --channels 2 > /dev/null
  _seeds_b_tool movie "$out/region.ogv" --size 48x32 --picture 40x24 --quality 5 --keyframe-interval 2 \
    --frame 'pattern*8' > /dev/null
  _seeds_b_tool movie "$out/alpha.ogv" --size 32x16 --quality 5 --frame '200,128,128/255*2' \
    --frame '60,90,160/0*2' > /dev/null
}

# The saved-game bodies of the small world fuzz_save_body builds ("room" with
# obj0 and obj1, "attic"; globals a, b, result, tamsel_idle_counter).
_seeds_b_bodies() {
  local out=$1
  mkdir -p "$out"
  cat > "$out/full.xml" <<'XML'
<?xml version="1.0" ?>
<tl3_save_game>
	<version>1</version>
	<time>61000</time>
	<platform>linux</platform>
	<percent>20</percent>
	<hints>2</hints>
	<sessions>3</sessions>
	<gameUID>5</gameUID>
	<flag name="a" value="7" />
	<speech-history flag="look-tamsel-obj0-room" value="2" />
	<location>room</location>
	<location-name-ref>location_name_room</location-name-ref>
	<button-filter>1</button-filter>
	<pop_location>attic</pop_location>
	<pop_location>room</pop_location>
	<player_name>tamsel</player_name>
	<hint-start initial="h1" />
	<hint-history hint="h2" answer="3" />
	<pushed_mega_location>attic</pushed_mega_location>
	<pushed_mega mega="pim" x="10" y="20" dir="3" hotspot="true" />
	<feet object="obj1" x="4" y="8" />
	<extra-coord-info object="obj0" x="5" y="-6" hotspotx="100" hotspoty="200" />
	<inventory owner="tamsel" item="key" type="telephone" phone="yes" />
	<achievement name="first" percent="50" />
	<music name="theme" loop="1" volume="0.75" />
	<sfx name="drip" channel="2" volume="0.5" />
	<encryption initial="3" user="9" />
	<encryption-selected selected="2" />
	<cuneform cune="1" word="4" />
	<cuneform-selected cune="1" />
</tl3_save_game>
XML
  cat > "$out/two_locations.xml" <<'XML'
<?xml version="1.0" ?>
<tl3_save_game>
	<location>attic</location>
	<!-- a note -->
	<location>room</location>
	<extra-coord-info object="obj1" x="-4" y="8" hotspotx="30" hotspoty="40" />
	<extra-coord-info object="ghost" x="1" y="1" />
	<flag name="b" />
</tl3_save_game>
XML
}

# Bodies built of the markup TinyXML reads in its own way, where a nesting
# guard with rules of its own once lost count: UTF-8 lead bytes that swallow
# the "<" of a comment, CDATA or processing instruction, or a closing quote;
# declarations with quoted ">" and encodings; DOCTYPE and unknown markup;
# entity and character references; white space inside tags; repeated
# attributes; unclosed tags and a lead byte at the very end.
_seeds_b_markup() {
  local out=$1 decl='<?xml version="1.0" ?>\n' loc='<location>room</location>'
  mkdir -p "$out"
  printf "$decl<tl3_save_game>\xe2<!--<a><b><c/></b></a>-->$loc</tl3_save_game>\n" > "$out/markup_utf8_comment.xml"
  printf "$decl<tl3_save_game>\xc3<![CDATA[<a><b/></a>]]>$loc</tl3_save_game>\n" > "$out/markup_utf8_cdata.xml"
  printf "$decl<tl3_save_game>\xe2<?pi <a><b/></a> ?>$loc</tl3_save_game>\n" > "$out/markup_utf8_pi.xml"
  printf "$decl<tl3_save_game v=\"\xe2\"x\"><a><b/></a>\"/>\n" > "$out/markup_utf8_quote.xml"
  printf "\xef\xbb\xbf<tl3_save_game>\xf0<!--<a><b/></a>-->$loc</tl3_save_game>\n" > "$out/markup_bom.xml"
  printf '<?xml version="1.0" encoding="ISO-8859-1" ?>\n<tl3_save_game>\xe2<!--<a/>-->%s</tl3_save_game>\n' \
    "$loc" > "$out/markup_legacy.xml"
  printf '<?xml version="><!--" encoding="utf-8" standalone=\x27>\x27 ?><tl3_save_game>%s</tl3_save_game>-->\n' \
    "$loc" > "$out/markup_declaration_quotes.xml"
  printf '<!DOCTYPE tl3_save_game [<!ENTITY e "<a>">]>\n<tl3_save_game>%s</tl3_save_game>\n' "$loc" \
    > "$out/markup_doctype.xml"
  printf "$decl<tl3_save_game><!x \"<!--\"><a><b/></a>--><?pi?>$loc</tl3_save_game>\n" > "$out/markup_unknown.xml"
  printf "$decl<tl3_save_game>&#60;a&#x3c;b&lt;c&amp;&#x10FFFF;&#;&#x;&bogus;<flag name=\"a&#62;\" value=\"&#x31;\"/>$loc</tl3_save_game>\n" \
    > "$out/markup_entities.xml"
  printf "$decl<tl3_save_game><flag name=\"a>b\" value='1/'/>< a>< /a><flag  name = 'b'  value=2 / >$loc</tl3_save_game >\n" \
    > "$out/markup_tags.xml"
  printf "$decl<tl3_save_game><flag name=\"a\" name=\"b\"><a><b/></a></flag>$loc</tl3_save_game>\n" \
    > "$out/markup_repeated_attribute.xml"
  printf "$decl<tl3_save_game>$loc<a><b><c" > "$out/markup_unclosed.xml"
  printf "$decl<tl3_save_game>$loc<a>\xf0" > "$out/markup_lead_byte_at_end.xml"
}

seeds_fuzz_save_body() {
  _seeds_b_bodies "$1"
  _seeds_b_markup "$1"
}

# Saved-game files: the bodies packed, and headers the reader refuses.
seeds_fuzz_save_header() {
  local out=$1 work
  mkdir -p "$out"
  work=$(mktemp -d)
  _seeds_b_bodies "$work"
  _seeds_b_markup "$work/markup"
  local body
  for body in "$work"/markup/*.xml; do
    _seeds_b_tool save pack "$body" "$out/$(basename "$body" .xml).sav" > /dev/null
  done
  _seeds_b_tool save pack "$work/full.xml" "$out/full.sav" --key 0x1234abcd > /dev/null
  _seeds_b_tool save pack "$work/two_locations.xml" "$out/two.sav" > /dev/null
  _seeds_b_tool save pack "$work/two_locations.xml" "$out/version2.sav" --version 2 > /dev/null
  _seeds_b_tool save pack "$work/full.xml" "$out/long.sav" --length 0x3000 > /dev/null
  rm -rf "$work"
}
