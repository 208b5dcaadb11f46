#include "game/frame_loop.h"

// The game takes no command line.
int main() {
  return brackleton::gameMain();
}
