# Sourced by the WebAssembly build scripts. Debian's emcc runs a Node.js script that needs
# Debian's acorn from /usr/share/nodejs, which a Node.js installed from elsewhere does not look
# in. emcc is Python started afresh for every file and every configure check: Debian's own
# python3 (not whatever python3 comes first on PATH, a version manager's shim perhaps, which
# doubles the cost), and the sanity check it makes on every call made once here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON=/usr/bin/python3
command -v emcc >/dev/null || { echo "emcc not found: apt-get install emscripten" >&2; exit 1; }
emcc --check >/dev/null 2>&1 || { emcc --check >&2; exit 1; }
export EMCC_SKIP_SANITY_CHECK=1
