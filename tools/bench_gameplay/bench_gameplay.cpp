// bench_gameplay [FRAMES]: the cost of one gameplay frame with all 64 enemies in play and 64
// items in flight, through the real frame (clock, message, actor pass, HUD, draw list) without
// rendering, and the heap allocations the frames make, counted by replacing operator new.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "game/frame_loop.h"
#include "gameplay/actors.h"
#include "graphics/sprite.h"
#include "sound/sound_bank.h"

namespace {

std::size_t allocations = 0;

void* allocate(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace brackleton {
namespace {

// Every picture gets a texture id of its own, so the draws are recorded as in the game.
void standInTextures() {
  TextureId next = 1;
  auto give = [&next](Sprite* sprites, int count, float w, float h) {
    for (int i = 0; i < count; ++i) sprites[i] = Sprite{next++, Vector3{w, h, 0.0f}};
  };
  give(screenPictures, 3, 200.0f, 200.0f);
  give(&backgroundPicture, 1, 640.0f, 480.0f);
  give(enemyPictures, 4, 50.0f, 50.0f);
  give(playerFrames, 6, 70.0f, 100.0f);
  give(throwablePictures, 5, 12.0f, 19.0f);
  give(digitPictures, 10, 23.0f, 34.0f);
  give(&killedLabel, 1, 111.0f, 42.0f);
  give(&missedLabel, 1, 114.0f, 44.0f);
}

// The game's bank is never built here: its sounds are logged and nothing sounds.
Game game;
Shell shell;

struct Tally {
  long enemies = 0;
  long items = 0;
  long draws = 0;
};

// One frame 16 ms after the last: a throw every frame keeps the ring of 64 items full, and the
// player stays invulnerable so that the game goes on.
void frame(std::uint32_t& now, Tally& tally) {
  game.player.invulnerableMs = 3000;
  game.player.throwItem(game);
  now += 16;
  runFrame(game, shell, now);
  for (int i = 0; i < kEnemyCount; ++i) tally.enemies += takesPart(game, i) ? 1 : 0;
  for (const ThrownItem& item : game.thrownItems) tally.items += item.hitPoints != 0 ? 1 : 0;
  tally.draws += frameBatch().drawCount;
}

int run(long frames) {
  standInTextures();
  setUpActors(game);
  game.gameState = GameState::Playing;
  game.difficulty = 7400;  // level 37: every enemy takes part
  startFrameClock(shell, 0);
  std::uint32_t now = 0;
  Tally warmUp;
  for (int i = 0; i < 1000; ++i) frame(now, warmUp);

  Tally tally;
  const std::size_t allocationsBefore = allocations;
  const struct mallinfo2 heapBefore = mallinfo2();
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < frames; ++i) frame(now, tally);
  const auto stop = std::chrono::steady_clock::now();
  const struct mallinfo2 heapAfter = mallinfo2();
  const std::size_t made = allocations - allocationsBefore;

  const double us = std::chrono::duration<double, std::micro>(stop - start).count();
  const double n = static_cast<double>(frames);
  std::printf("gameplay frame: %.2f us (%ld frames)\n", us / n, frames);
  std::printf("  per frame: %.1f enemies in play, %.1f items in flight, %.1f draws\n",
              static_cast<double>(tally.enemies) / n, static_cast<double>(tally.items) / n,
              static_cast<double>(tally.draws) / n);
  std::printf("heap allocations: %zu in %ld frames (%.6f per frame)\n", made, frames,
              static_cast<double>(made) / n);
  std::printf("heap bytes in use: %+lld over the frames\n",
              static_cast<long long>(heapAfter.uordblks + heapAfter.hblkhd) -
                  static_cast<long long>(heapBefore.uordblks + heapBefore.hblkhd));
  std::printf("score %d, killed %d, missed %d, throws %d\n", game.score, game.killedCount,
              game.missedCount, game.throwCount);
  return made == 0 ? 0 : 1;
}

}  // namespace
}  // namespace brackleton

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::atol(argv[1]) : 100000;
  if (frames <= 0) {
    std::fprintf(stderr, "usage: bench_gameplay [FRAMES]\n");
    return 2;
  }
  return brackleton::run(frames);
}
