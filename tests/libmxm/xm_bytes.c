#include "xm_bytes.h"

#include <string.h>

static uint8_t* put16(uint8_t* at, unsigned v) {
  at[0] = (uint8_t)v;
  at[1] = (uint8_t)(v >> 8);
  return at + 2;
}

static uint8_t* put32(uint8_t* at, unsigned long v) {
  at = put16(at, (unsigned)(v & 0xFFFF));
  return put16(at, (unsigned)(v >> 16));
}

static uint8_t* text(uint8_t* at, const char* s, size_t field) {
  memset(at, 0, field);
  memcpy(at, s, strlen(s));
  return at + field;
}

size_t build_small_xm(uint8_t* out) {
  static const uint8_t row0[10] = {49, 1, 0, 0x0E, 0x51, 0, 0, 0, 0, 0};
  uint8_t* at = out;
  uint8_t* instrument;
  int i;
  memset(out, 0, 1024);
  at = text(at, "Extended Module: ", 17);
  at = text(at, "small", 20);
  *at++ = 0x1A;
  at = text(at, "test", 20);
  at = put16(at, 0x0104);
  at = put32(at, 276);
  at = put16(at, 1);   /* song length */
  at = put16(at, 0);   /* restart */
  at = put16(at, 2);   /* channels */
  at = put16(at, 1);   /* patterns */
  at = put16(at, 1);   /* instruments */
  at = put16(at, 1);   /* linear periods */
  at = put16(at, 6);   /* speed */
  at = put16(at, 125); /* tempo */
  at += 256;           /* order list: pattern 0 */

  at = put32(at, 9);
  *at++ = 0;
  at = put16(at, 2);  /* rows */
  at = put16(at, 12); /* packed bytes */
  memcpy(at, row0, sizeof row0);
  at += sizeof row0;
  *at++ = 0x80; /* row 1: both channels empty */
  *at++ = 0x80;

  instrument = at;
  at = put32(at, 263);
  at = text(at, "drum", 22);
  *at++ = 0;
  at = put16(at, 1);  /* samples */
  at = put32(at, 40); /* sample header size */
  at = instrument + 263;
  at = put32(at, 16); /* sample length */
  at = put32(at, 0);
  at = put32(at, 0);
  *at++ = 64;  /* volume */
  *at++ = 0;   /* fine tune */
  *at++ = 0;   /* no loop, 8-bit */
  *at++ = 128; /* pan */
  *at++ = 0;   /* relative note */
  *at++ = 0;
  at = text(at, "kick", 22);
  /* Delta-coded: a ramp up by 8. */
  for (i = 0; i < 16; ++i) *at++ = i == 0 ? 0 : 8;
  return (size_t)(at - out);
}
