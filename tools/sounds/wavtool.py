#!/usr/bin/python3
"""Finishes the sound clips that sox cannot write exactly as the game wants them.

  wavtool.py fit IN.wav OUT.wav FACT [DATA_SAMPLES]
      Rewrites a Microsoft ADPCM file from sox: sox zero-fills the last block, we keep only
      the bytes that DATA_SAMPLES (default FACT) need and record FACT in the fact chunk.
  wavtool.py ima IN.raw OUT.wav RATE BLOCK_BYTES [DATA_SAMPLES]
      Encodes signed 16-bit mono samples as IMA ADPCM in blocks of BLOCK_BYTES; the fact
      chunk holds the input's sample count. Writes OUT.wav.s16 beside it with the samples a
      decoder must give back, so the script can compare them with what sox decodes.
  wavtool.py info FILE.wav
      Prints format tag, rate, channels, block align, samples per block, fact count, bytes.

Standard library only, so the assets build with nothing but Debian's python3 and sox.
"""
import struct
import sys

IMA_STEPS = [
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60,
    66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371,
    408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878,
    2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845,
    8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086,
    29794, 32767]
IMA_INDEX_SHIFT = [-1, -1, -1, -1, 2, 4, 6, 8]


def read_chunks(data):
    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit("not a RIFF WAVE file")
    chunks = {}
    pos = 12
    while pos + 8 <= len(data):
        tag = data[pos:pos + 4]
        size = struct.unpack_from("<I", data, pos + 4)[0]
        chunks[tag] = data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    return chunks


def chunk(tag, body):
    return tag + struct.pack("<I", len(body)) + body + (b"\0" if len(body) & 1 else b"")


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def ms_adpcm_bytes(samples, block_align, per_block):
    """Bytes of mono Microsoft ADPCM data that hold `samples`, the last block cut short."""
    full, rest = divmod(samples, per_block)
    return full * block_align + (7 + (rest - 2 + 1) // 2 if rest else 0)


def fit(src, dst, fact, data_samples):
    chunks = read_chunks(open(src, "rb").read())
    fmt = chunks[b"fmt "]
    tag, channels, _, _, block_align = struct.unpack_from("<HHIIH", fmt)
    per_block = struct.unpack_from("<H", fmt, 18)[0]
    if tag != 2 or channels != 1:
        raise SystemExit(f"{src}: expected mono Microsoft ADPCM")
    need = ms_adpcm_bytes(data_samples, block_align, per_block)
    data = chunks[b"data"]
    if len(data) < need:
        raise SystemExit(f"{src}: {len(data)} data bytes, {need} needed")
    out = riff(chunk(b"fmt ", fmt), chunk(b"fact", struct.pack("<I", fact)), chunk(b"data", data[:need]))
    open(dst, "wb").write(out)


def ima_decode_nibble(code, predictor, index):
    step = IMA_STEPS[index]
    diff = step >> 3
    if code & 4:
        diff += step
    if code & 2:
        diff += step >> 1
    if code & 1:
        diff += step >> 2
    predictor = predictor - diff if code & 8 else predictor + diff
    predictor = max(-32768, min(32767, predictor))
    index = max(0, min(88, index + IMA_INDEX_SHIFT[code & 7]))
    return predictor, index


def ima_encode_nibble(sample, predictor, index):
    step = IMA_STEPS[index]
    delta = sample - predictor
    code = 0
    if delta < 0:
        code = 8
        delta = -delta
    if delta >= step:
        code |= 4
        delta -= step
    if delta >= step >> 1:
        code |= 2
        delta -= step >> 1
    if delta >= step >> 2:
        code |= 1
    predictor, index = ima_decode_nibble(code, predictor, index)
    return code, predictor, index


def ima_block(samples, index):
    """One mono block: the header sample, then nibbles low first. Returns bytes, decoded, index."""
    predictor = samples[0]
    header = struct.pack("<hBB", predictor, index, 0)
    codes, decoded = [], [predictor]
    for s in samples[1:]:
        code, predictor, index = ima_encode_nibble(s, predictor, index)
        codes.append(code)
        decoded.append(predictor)
    if len(codes) & 1:
        codes.append(0)
    body = bytes(codes[i] | codes[i + 1] << 4 for i in range(0, len(codes), 2))
    return header + body, decoded, index


def best_start_index(samples):
    """The step index that decodes the first block closest to its input; later blocks carry on."""
    def error(index):
        _, decoded, _ = ima_block(samples, index)
        return sum((a - b) ** 2 for a, b in zip(samples, decoded))
    return min(range(89), key=error)


def ima(src, dst, rate, block_align, data_samples):
    raw = open(src, "rb").read()
    samples = list(struct.unpack(f"<{len(raw) // 2}h", raw))
    fact = len(samples)
    samples += [0] * (data_samples - fact)
    per_block = (block_align - 4) * 2 + 1
    index = best_start_index(samples[:per_block])
    data, decoded = b"", []
    for start in range(0, len(samples), per_block):
        block, out, index = ima_block(samples[start:start + per_block], index)
        data += block
        decoded += out
    fmt = struct.pack("<HHIIHHHH", 0x11, 1, rate, rate * block_align // per_block, block_align, 4, 2,
                      per_block)
    open(dst, "wb").write(riff(chunk(b"fmt ", fmt), chunk(b"fact", struct.pack("<I", fact)),
                               chunk(b"data", data)))
    open(dst + ".s16", "wb").write(struct.pack(f"<{fact}h", *decoded[:fact]))


def info(path):
    raw = open(path, "rb").read()
    chunks = read_chunks(raw)
    fmt = chunks[b"fmt "]
    tag, channels, rate, _, block_align = struct.unpack_from("<HHIIH", fmt)
    per_block = struct.unpack_from("<H", fmt, 18)[0] if tag in (2, 0x11) else 1
    fact = struct.unpack("<I", chunks[b"fact"])[0] if b"fact" in chunks else len(chunks[b"data"])
    print(f"tag={tag:#x} rate={rate} channels={channels} align={block_align} "
          f"per_block={per_block} fact={fact} bytes={len(raw)}")


def main(args):
    if args[:1] == ["fit"] and len(args) in (4, 5):
        fact = int(args[3])
        fit(args[1], args[2], fact, int(args[4]) if len(args) == 5 else fact)
    elif args[:1] == ["ima"] and len(args) in (5, 6):
        ima(args[1], args[2], int(args[3]), int(args[4]), int(args[5]) if len(args) == 6 else 0)
    elif args[:1] == ["info"] and len(args) == 2:
        info(args[1])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
