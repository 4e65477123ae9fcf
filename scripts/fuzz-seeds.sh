#!/usr/bin/env bash
# Seed recipes of the fuzzing targets for archives, text tables, pictures, fonts,
# animations, settings and the XML files. Sourced by scripts/fuzz.sh (which also
# sources scripts/fuzz-seeds-b.sh for the other targets): each function
# seeds_<target> OUTDIR fills OUTDIR with seed inputs of that target, made from
# the demo's sources, the demo data and the data tool of the normal build.
#   KZ8_SEED_TOOL  the data tool (default: build/kz8-data of the repository)
#   KZ8_SEED_DATA  the built demo data (default: build/demo-data)
#   KZ8_SEED_DEMO  the demo's sources (default: demo/)
#   KZ8_SEED_WORK  scratch folder for the staged demo files (default: a
#                  temporary folder, removed by fuzz.sh)

_seeds_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
: "${KZ8_SEED_TOOL:=$_seeds_root/build/kz8-data}"
: "${KZ8_SEED_DATA:=$_seeds_root/build/demo-data}"
: "${KZ8_SEED_DEMO:=$_seeds_root/demo}"

_seeds_tool() { "$KZ8_SEED_TOOL" "$@"; }

# The demo's files as its recipes stage them before packing (only the cheap
# recipes: globals, languages, locations, pictures with shadow maps, hall
# animations, fonts). Made once per seeds run; prints the staging folder.
_seeds_stage() {
  local work=${KZ8_SEED_WORK:?fuzz.sh sets KZ8_SEED_WORK}
  local stage="$work/stage"
  if [ ! -e "$stage.done" ]; then
    rm -rf "$stage" "$work/out"
    mkdir -p "$work/out" "$stage"/{general,graphics,sfx,music,movie}
    local recipe
    for recipe in 10-globals 20-languages 35-locations 36-archive-pictures 37-hall-animations 50-fonts; do
      KZ8DATA="$KZ8_SEED_TOOL" SRC="$KZ8_SEED_DEMO" OUT="$work/out" STAGE="$stage" \
        bash "$KZ8_SEED_DEMO/recipes/$recipe.sh" > /dev/null
    done
    touch "$stage.done"
  fi
  echo "$stage"
}

# Copies the staged files matching a find expression, named by their path.
_seeds_copy() {
  local out=$1
  shift
  local stage file
  stage=$(_seeds_stage)
  find "$stage" -type f "$@" | while read -r file; do
    cp "$file" "$out/$(echo "${file#"$stage"/}" | tr / _)"
  done
}

# Copies the staged XML files whose text holds the root element "<ROOT".
_seeds_xml() {
  local out=$1 root=$2
  local stage file
  stage=$(_seeds_stage)
  grep -rlZ --include='*.xml' -e "<$root[ >/]" "$stage" | while IFS= read -r -d '' file; do
    cp "$file" "$out/$(echo "${file#"$stage"/}" | tr / _)"
  done
}

# A small picture from an image recipe, as a PNG at $2.
_seeds_png() {
  local recipe=$1 png=$2
  printf '%b' "$recipe" > "$png.recipe"
  _seeds_tool image "$png.recipe" "$png" > /dev/null
  rm -f "$png.recipe"
}

seeds_fuzz_archive() {
  local out=$1 work=${KZ8_SEED_WORK:?}
  # Small archives of the data tool, one packed and one stored, and the demo's
  # smallest real archive.
  mkdir -p "$work/pack/globals"
  cp "$KZ8_SEED_DEMO"/globals/{colours,events}.xml "$work/pack/globals/"
  _seeds_tool pack "$out/packed.kz8a" "$work/pack" > /dev/null
  _seeds_tool pack --store "$out/stored.kz8a" "$work/pack" > /dev/null
  local archive smallest=""
  for archive in "$KZ8_SEED_DATA"/*.kz8a; do
    if [ -z "$smallest" ] || [ "$(stat -c %s "$archive")" -lt "$(stat -c %s "$smallest")" ]; then smallest=$archive; fi
  done
  [ -n "$smallest" ] && [ "$(stat -c %s "$smallest")" -le 1048576 ] && cp "$smallest" "$out/demo_$(basename "$smallest")"
  return 0
}

seeds_fuzz_text_table() {
  local out=$1 work=${KZ8_SEED_WORK:?}
  printf 'menu_new_game\tNew game\nGREETING\tHello, Kessa\nEMPTY\t\n' > "$work/small.tsv"
  _seeds_tool text "$work/small.tsv" "$out/small.txa" > /dev/null
  _seeds_copy "$out" -name '*.txa'
}

seeds_fuzz_texture() {
  local out=$1 work=${KZ8_SEED_WORK:?}
  _seeds_png 'size 8 6\nfill 336699\nrect 2 2 3 2 ffcc00\n' "$work/rgb.png"
  _seeds_tool texture "$work/rgb.png" "$out/rgb.tex" > /dev/null
  _seeds_png 'size 5 7\nellipse 2 3 2 3 ff000080\n' "$work/rgba.png"
  _seeds_tool texture "$work/rgba.png" "$out/rgba.tex" > /dev/null
  _seeds_copy "$out" -name '*.tex' -size -64k
}

seeds_fuzz_shadow_map() {
  local out=$1 work=${KZ8_SEED_WORK:?}
  _seeds_png 'size 8 4\nfill 000000\nrect 0 0 4 4 ffffff\n' "$work/shadow.png"
  _seeds_tool shadowmap "$work/shadow.png" "$out/plain.sdw" > /dev/null
  _seeds_tool shadowmap --offset 16,8 --scale 2,3 "$work/shadow.png" "$out/placed.sdw" > /dev/null
  _seeds_copy "$out" -name '*.sdw'
}

seeds_fuzz_font() {
  _seeds_copy "$1" -path '*/fonts/*.xml'
}

seeds_fuzz_stream() {
  local out=$1 work=${KZ8_SEED_WORK:?}
  _seeds_copy "$out" -name '*.stream' -size -256k
  # A small talking character: anchors, events, heads and bodies, in both
  # versions and with padded rows, which the demo's animations do not all have.
  _seeds_png 'size 6 4\nfill ff0000\nrect 0 0 3 2 00ff00\n' "$work/m0.png"
  _seeds_png 'size 5 3\nfill 0000ff80\n' "$work/m1.png"
  _seeds_png 'size 3 3\nellipse 1 1 1 1 ffffff\n' "$work/h0.png"
  local version flags
  for version in 4 5; do
    for flags in 0x18 0x0412; do
      cat > "$work/character.xml" <<DESC
<stream version="$version" scale="0.5" flags="$flags">
  <entry>
    <main name="stand0">
      <frame image="m0.png" origin="4,6" anchors="1,2 3,4 -5,6 7.25,-8"/>
      <frame image="m1.png" origin="4,6" anchors="0,0 0,0 0,0 0,0"/>
      <event frame="1" id="7"/>
    </main>
    <head name="head"><frame image="h0.png" origin="1,1"/><frame image="m1.png"/></head>
    <body name="idle"><frame image="m0.png" origin="2,6" head="1.5,-9"/><frame image="m1.png" head="1,-9"/></body>
  </entry>
  <entry><main name="walk"><frame image="m1.png"/><frame/></main></entry>
</stream>
DESC
      _seeds_tool anim stream "$work/character.xml" "$out/character_v${version}_$flags.stream" > /dev/null
    done
  done
}

seeds_fuzz_packed_animation() {
  seeds_fuzz_stream "$1"
}

seeds_fuzz_ini() {
  printf 'fullscreen=0\nlanguage=german\nmonitor=1\nvolume_music=80\ndisplay_width=1920\ndisplay_height=1080\n' \
    > "$1/settings.ini"
}

seeds_fuzz_xml_globals() { _seeds_xml "$1" globals; }
seeds_fuzz_xml_events() { _seeds_xml "$1" events; }
seeds_fuzz_xml_hints() { _seeds_xml "$1" hints; }
seeds_fuzz_xml_achievements() { _seeds_xml "$1" achievements; }
seeds_fuzz_xml_colours() { _seeds_xml "$1" speech-colours; }
seeds_fuzz_xml_grid() { _seeds_xml "$1" grid; }
seeds_fuzz_xml_polygon() { _seeds_xml "$1" polygon; }
seeds_fuzz_xml_location() { _seeds_xml "$1" location; }
seeds_fuzz_xml_object() { _seeds_xml "$1" object-definition; }
seeds_fuzz_xml_inventory() { _seeds_xml "$1" inventory; }
seeds_fuzz_xml_credits() { _seeds_xml "$1" credits; }
seeds_fuzz_xml_movies() { _seeds_xml "$1" movies; }
seeds_fuzz_xml_frames() { _seeds_xml "$1" animation; }

if [ -f "$_seeds_root/scripts/fuzz-seeds-b.sh" ]; then
  # shellcheck source=fuzz-seeds-b.sh
  source "$_seeds_root/scripts/fuzz-seeds-b.sh"
fi
