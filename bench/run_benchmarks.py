#!/usr/bin/env python3
"""Runs the benchmarks of a build and prints one table of figures against their goals.

run_benchmarks.py BUILD_DIR [--runs N]

- dampplot-png against gnuplot's png terminal: the whole process for the typical run, the two
  alternating, each drawing the same three curves from the same 200 samples into a 640x480 PNG;
  gnuplot once reading the samples from a file and once from an in-memory data block (its
  fastest form, against which the goal is set); medians of wall time and peak memory, measured
  by process_timer.
- dampplot-png's PNG writer against its floor: the typical run's whole process against a C program
  that writes the same pixels with libpng at the same zlib level (libpng_writer), alternating.
- The whole show as an animated PNG (--animation): the file's size, its frames' bytes against the
  pixels they hold, and the time to write it against the still plot's, alternating.
- The computation phase alone (Google Benchmark, computation_bench).
- The curve phase of the interactive program on the real console (curve_phase_bench).
- Every other benchmark binary of the build's bench/ directory (its Google Benchmark rows).
"""

import argparse
import csv
import json
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TYPICAL_RUN = ["--start", "0", "--end", "10", "-A", "2", "-a", "0.5", "-b", "0", "-c", "3"]
OWN_BINARIES = {"computation_bench", "curve_phase_bench", "process_timer", "libpng_writer"}


def sample_rows(tool):
    """The 200 samples of --table as a csv reader takes them: '#' lines and the header left out."""
    text = subprocess.run([tool, *TYPICAL_RUN, "--table"], check=True, capture_output=True,
                          text=True).stdout
    rows = list(csv.reader((line for line in text.splitlines() if not line.startswith("#")),
                           delimiter="\t"))
    return rows[1:]


def time_pair(timer, runs, ours, theirs):
    """Medians of wall time (s) and peak memory (KiB), and the largest peak, of two commands
    run alternately."""
    lines = subprocess.run([timer, str(runs), "--", *ours, "--", *theirs], check=True,
                           capture_output=True, text=True).stdout.splitlines()
    figures = {}
    for key, name in (("a", "ours"), ("b", "theirs")):
        runs_of = [line.split()[1:] for line in lines if line.split()[0] == key]
        wall = [float(w) / 1e6 for w, _ in runs_of]
        peak = [int(p) for _, p in runs_of]
        figures[name] = (statistics.median(wall), statistics.median(peak), max(peak))
    return figures


def compare_with_gnuplot(tool, timer, runs, work):
    """dampplot-png against gnuplot in two forms, each pair alternating: gnuplot reading the
    samples from a file (three times, once a curve), and from an in-memory data block, its
    fastest form."""
    rows = sample_rows(tool)
    data = "".join("\t".join(row) + "\n" for row in rows)
    samples = os.path.join(work, "samples.tsv")
    with open(samples, "w") as out:
        out.write(data)
    block = os.path.join(work, "samples_block.gp")
    with open(block, "w") as out:
        out.write("$samples << EOD\n" + data + "EOD\n")

    gnuplot = shutil.which("gnuplot")
    if gnuplot is None:
        sys.exit("gnuplot is not installed (tools/setup --bench installs it)")
    ours = [tool, *TYPICAL_RUN, "-o", os.path.join(work, "dampplot.png")]
    picture = os.path.join(work, "gnuplot.png")
    from_file = [gnuplot, "-e", f"samples='{samples}'; picture='{picture}'",
                 os.path.join(HERE, "gnuplot_curves.gp")]
    from_block = [gnuplot, "-e", f"picture='{picture}'", block,
                  os.path.join(HERE, "gnuplot_curves_block.gp")]

    against_file = time_pair(timer, runs, ours, from_file)
    against_block = time_pair(timer, runs, ours, from_block)
    return {
        "ours": against_block["ours"],
        "ours_max_kib": max(against_file["ours"][2], against_block["ours"][2]),
        "file": against_file["theirs"],
        "block": against_block["theirs"],
        "ratio_file": against_file["theirs"][0] / against_file["ours"][0],
        "ratio_block": against_block["theirs"][0] / against_block["ours"][0],
    }


def picture_pixels(png):
    """The palette (16 colours) and the packed rows of an unfiltered 4-bit indexed PNG."""
    pos, data, palette = 8, b"", b""
    while pos < len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        body = png[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            data += body
        pos += 12 + length
    rows = zlib.decompress(data)
    stride = (width + 1) // 2 + 1
    packed = b"".join(rows[y * stride + 1:(y + 1) * stride] for y in range(height))
    return width, height, palette + packed


def compare_with_libpng(tool, timer, writer, runs, work):
    """dampplot-png's typical run against libpng writing the same pixels, alternating: medians
    of wall time (s), and their ratio."""
    picture = os.path.join(work, "typical.png")
    subprocess.run([tool, *TYPICAL_RUN, "-o", picture], check=True)
    with open(picture, "rb") as f:
        width, height, pixels = picture_pixels(f.read())
    pixels_file = os.path.join(work, "pixels")
    with open(pixels_file, "wb") as out:
        out.write(pixels)
    figures = time_pair(timer, runs, [tool, *TYPICAL_RUN, "-o", picture],
                        [writer, pixels_file, str(width), str(height),
                         os.path.join(work, "libpng.png")])
    return figures["ours"][0], figures["theirs"][0], figures["ours"][0] / figures["theirs"][0]


def chunks(png):
    """The chunks of a PNG file: (type, body) in order."""
    pos, found = 8, []
    while pos < len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        found.append((kind, png[pos + 8:pos + 8 + length]))
        pos += 12 + length
    return found


def animation_figures(tool, timer, runs, work):
    """The typical run's show: its size, its frames (each fcTL and fdAT with their 12 bytes of
    framing) against the pixels they hold, and the medians of wall time (s) of writing it and
    the still plot, alternating."""
    show = os.path.join(work, "show.png")
    subprocess.run([tool, *TYPICAL_RUN, "--animation", "-o", show], check=True)
    with open(show, "rb") as f:
        png = f.read()
    frames = []
    for kind, body in chunks(png):
        if kind == b"fcTL":
            width, height = struct.unpack(">II", body[4:12])
            frames.append([12 + len(body), width * height])
        elif kind == b"fdAT":
            frames[-1][0] += 12 + len(body)
    # The curves' strokes: the frames after the last one that covers the screen whole (the plot
    # screen's).
    whole = max(i for i, f in enumerate(frames) if f[1] == 640 * 480)
    updates = frames[whole + 1:]
    update_bytes = sum(f[0] for f in updates)
    pixels = sum(f[1] for f in updates)
    times = time_pair(timer, runs, [tool, *TYPICAL_RUN, "--animation", "-o", show],
                      [tool, *TYPICAL_RUN, "-o", os.path.join(work, "plot.png")])
    return {
        "bytes": len(png), "frames": len(frames), "update_frames": len(updates),
        "bytes_per_update": update_bytes / len(updates), "pixels_per_update": pixels / len(updates),
        "seconds": times["ours"][0], "still_seconds": times["theirs"][0],
    }


def google_benchmark_rows(binary):
    report = json.loads(subprocess.run([binary, "--benchmark_format=json"], check=True,
                                       capture_output=True, text=True).stdout)
    rows = []
    for b in report["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration":
            continue
        if "items_per_second" in b:  # a batch of operations: the time of one
            rows.append((b["name"], 1e9 / b["items_per_second"], "ns per operation"))
        else:
            rows.append((b["name"], b["real_time"], b["time_unit"]))
    return rows


def curve_phase(binary):
    with open(os.devnull, "rb") as no_input:
        text = subprocess.run([binary], check=True, stdin=no_input, capture_output=True,
                              text=True).stdout
    return {key: float(value) for key, value in (line.split() for line in text.splitlines())}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=30)
    args = parser.parse_args()
    bench_dir = os.path.join(args.build, "bench")
    tool = os.path.join(args.build, "tools", "dampplot-png")

    rows = []  # (benchmark, measured, goal, verdict)

    def verdict(ok):
        return "met" if ok else "MISSED"

    timer = os.path.join(bench_dir, "process_timer")
    with tempfile.TemporaryDirectory() as work:
        figures = compare_with_gnuplot(tool, timer, args.runs, work)
        writer_runs = args.runs * 10  # a few milliseconds each, on a machine that may be busy
        ours_s, floor_s, floor_ratio = compare_with_libpng(
            tool, timer, os.path.join(bench_dir, "libpng_writer"), writer_runs, work)
        show = animation_figures(tool, timer, args.runs, work)
    ours_ms, ours_kib = figures["ours"][0] * 1e3, figures["ours"][1]
    ours_max_kib = figures["ours_max_kib"]
    rows.append((f"dampplot-png, typical run to PNG ({args.runs} runs)",
                 f"{ours_ms:.2f} ms, {ours_kib / 1024:.2f} MiB", "", ""))
    for form, label in (("file", "reading a TSV file"), ("block", "in-memory data block")):
        theirs_ms, theirs_kib = figures[form][0] * 1e3, figures[form][1]
        rows.append((f"gnuplot png terminal, same samples, {label} ({args.runs} runs)",
                     f"{theirs_ms:.2f} ms, {theirs_kib / 1024:.2f} MiB", "", ""))
    # The goal is set against whichever form of gnuplot was the faster here, each form's ratio
    # taken within its own alternating pair.
    fastest = min(("file", "block"), key=lambda form: figures[form][0])
    other = "block" if fastest == "file" else "file"
    names = {"file": "TSV file", "block": "data block"}
    rows.append((f"  speed: gnuplot ({names[other]}) time / dampplot-png time",
                 f"{figures['ratio_' + other]:.1f}x", "", ""))
    ratio = figures["ratio_" + fastest]
    rows.append((f"  speed: gnuplot's fastest form ({names[fastest]}) time / dampplot-png time",
                 f"{ratio:.1f}x", ">= 5x", verdict(ratio >= 5)))
    rows.append(("  peak memory of dampplot-png (median / max)",
                 f"{ours_kib / 1024:.2f} / {ours_max_kib / 1024:.2f} MiB", "< 4 MiB",
                 verdict(ours_max_kib < 4 * 1024)))

    rows.append((f"libpng writing the same pixels at the same zlib level ({writer_runs} runs)",
                 f"{floor_s * 1e3:.2f} ms, dampplot-png {ours_s * 1e3:.2f} ms", "", ""))
    rows.append(("  PNG writer: dampplot-png time / libpng's", f"{floor_ratio:.2f}x", "<= 1.2x",
                 verdict(floor_ratio <= 1.2)))

    rows.append((f"dampplot-png --animation, typical run: file ({show['frames']} frames)",
                 f"{show['bytes']} bytes", "<= 100000 bytes", verdict(show["bytes"] <= 100000)))
    rows.append((f"  its {show['update_frames']} frames of strokes: bytes each / pixels each",
                 f"{show['bytes_per_update']:.1f} B / {show['pixels_per_update']:.1f} px", "", ""))
    rows.append((f"  time to write it ({args.runs} runs), against the still plot",
                 f"{show['seconds'] * 1e3:.1f} ms / {show['still_seconds'] * 1e3:.2f} ms",
                 "< 250 ms", verdict(show["seconds"] < 0.25)))

    for name, value, unit in google_benchmark_rows(os.path.join(bench_dir, "computation_bench")):
        us = value * {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[unit]
        rows.append((f"computation phase, typical run ({name})", f"{us:.1f} us", "< 100 us",
                     verdict(us < 100)))

    curves = curve_phase(os.path.join(bench_dir, "curve_phase_bench"))
    nominal = curves["pauses"] * curves["pause_ms"]
    deviation = (curves["wall_ms"] - nominal) / nominal * 100
    cpu_share = curves["cpu_ms"] / curves["wall_ms"] * 100
    rows.append((f"curve phase: {curves['pauses']:.0f} pauses vs {nominal:.0f} ms",
                 f"{curves['wall_ms']:.1f} ms ({deviation:+.2f}%)", "within 1%",
                 verdict(abs(deviation) <= 1)))
    rows.append(("curve phase: CPU time meanwhile",
                 f"{curves['cpu_ms']:.1f} ms ({cpu_share:.2f}% of one core)", "< 5%",
                 verdict(cpu_share < 5)))

    others = sorted(name for name in os.listdir(bench_dir)
                    if name.endswith("_bench") and name not in OWN_BINARIES
                    and os.access(os.path.join(bench_dir, name), os.X_OK))
    for binary in others:
        for name, value, unit in google_benchmark_rows(os.path.join(bench_dir, binary)):
            rows.append((f"{binary}: {name}", f"{value:.1f} {unit}", "", ""))

    header = ("benchmark", "measured", "goal", "")
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(4)]
    for r in [header] + rows:
        print("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(r)).rstrip())


if __name__ == "__main__":
    main()
