# Sourced by the build scripts: one compiler cache for every clone on this machine.
# The cache lives outside the clone, and paths are hashed relative to the clone's
# root, so a fresh clone in another folder hits what an earlier build stored.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tollan-ccache}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
# The precompiled GoogleTest header is cached like any other input.
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
export CCACHE_COMPRESS=1
# A miss takes the compiler's own list of includes (-MD, which every compile here
# writes) instead of running the preprocessor a second time: a cold build, as CI's
# is, then costs no more than one without the cache.
export CCACHE_DEPEND=1
unset root
