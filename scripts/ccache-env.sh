# Sourced by ./test.sh and ./run.sh: one ccache in the user's cache folder that every clone of the
# project shares. Paths below the project root are hashed relative to it, the build folder is not
# hashed (object files carry paths relative to the root, see tallowin_apply_common), and the
# precompiled headers are cached too. Expects the current folder to be the project root.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
# pch_defines and time_macros: required to cache compilations that use or build a precompiled
# header. include_file_mtime/ctime: a fresh clone and generated sources (moc output, the
# precompiled header's wrapper) are younger than the compilation's start; hash their contents only.
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
