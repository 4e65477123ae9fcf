# Shared by the location picture recipes (sourced, not run): drawing a picture
# described in world units by an awk generator, and storing a location's props.
# The sourcing recipe sets `pictures` (the pictures folder) and may set
# `fixtures` (an awk file of the location's shared shapes).

# event_id NAME: the id that globals/events.xml gives the event.
event_id() {
  local id
  id=$(sed -n "s/.*<event name=\"$1\" ID=\"\([0-9]*\)\".*/\1/p" "$SRC/globals/events.xml")
  [ -n "$id" ] || { echo "$(basename "$0"): no event $1 in globals/events.xml" >&2; exit 1; }
  echo "$id"
}

# draw SCALE OUT.png GENERATOR [awk assignments...]: runs the generator (with
# the shape helpers and the location's fixtures) and draws its recipe at the
# scale; a "window" recipe leaves its render offset in OUT.png.offset.
draw() {
  local scale=$1 out=$2 generator=$3
  shift 3
  local assignments=() sources=(-f "$pictures/shapes.awk")
  for a in "$@"; do assignments+=(-v "$a"); done
  [ -n "${fixtures:-}" ] && sources+=(-f "$fixtures")
  awk "${assignments[@]}" "${sources[@]}" -f "$generator" > "$out.world"
  awk -v S="$scale" -v OFFSET_FILE="$out.offset" -f "$pictures/world.awk" "$out.world" > "$out.recipe"
  "$KZ8DATA" image "$out.recipe" "$out"
}

# store_props SCALE GENERATOR OUT TMP PROP...: each prop is "name frames
# storage", storage one of "pages" (one page), "pages:N" (N frames a page) or
# "stream:EVENT:FRAME[,FRAME...]"; the generator draws frame FRAME of PROP.
store_props() {
  local scale=$1 generator=$2 out=$3 tmp=$4
  shift 4
  local prop name count storage k offset event at origin image frame
  for prop in "$@"; do
    read -r name count storage <<< "$prop"
    local frames=()
    for ((k = 0; k < count; ++k)); do
      draw "$scale" "$tmp/$name$k.png" "$generator" PROP="$name" FRAME="$k"
      frames+=("$tmp/$name$k.png")
    done
    # Every frame of a prop fills the same window: one offset for all.
    offset=$(cat "$tmp/${name}0.png.offset")
    case "$storage" in
      pages)
        "$KZ8DATA" anim pages --trim --offset "$offset" "$out/animation/$name" "${frames[@]}" ;;
      pages:*)
        "$KZ8DATA" anim pages --trim --per-page "${storage#pages:}" --offset "$offset" \
          "$out/animation/$name" "${frames[@]}" ;;
      stream:*)
        IFS=: read -r _ event at <<< "$storage"
        # The drawing position (0, 0) is the pixel at minus the offset.
        origin="$((-${offset%,*})),$((-${offset#*,}))"
        {
          echo '<stream version="4" flags="0x0">'
          echo "  <entry><main name=\"$name\">"
          for image in "${frames[@]}"; do
            echo "    <frame image=\"$(basename "$image")\" origin=\"$origin\"/>"
          done
          for frame in ${at//,/ }; do echo "    <event frame=\"$frame\" id=\"$(event_id "$event")\"/>"; done
          echo '  </main></entry>'
          echo '</stream>'
        } > "$tmp/$name.xml"
        "$KZ8DATA" anim stream "$tmp/$name.xml" "$out/animation/$name.stream" ;;
    esac
  done
}
