#!/usr/bin/env python3
"""The song converter's figures over the real MIDI files, as a Markdown table with the totals.

    build/release/bench/zeplo_bench_song_convert --benchmark_filter=convert_each --benchmark_format=csv > each.csv
    bench/song_convert_table.py each.csv

Per file: the notes; the fewest the player's voices force out (the lower of the two modes) and the fewest its
64,000 bytes do; the bound, the larger of the two; the notes cut short or left out, of those the notes cut short,
and their ratio to the bound (1 where none is lost); the mode, the conversion time, and the level with the
default core (RMS and peak) and the MAME core's peak. Then the ratio over all files and over the files that fit
without leaving notes out, the files above 2 x, the worst file and the slowest conversion.
"""
import csv
import sys


def file_name(row):
    return row["name"].removeprefix("convert_each/").removesuffix("/iterations:1")


def main(path):
    with open(path, newline="") as f:
        # Google Benchmark writes its context lines before the CSV header.
        lines = [line for line in f if not line.startswith(("Run on", "CPU", "  ", "Load", "***"))]
    rows = [row for row in csv.DictReader(lines) if row["name"].startswith("convert_each/") and not row["error_occurred"]]
    for row in rows:
        bound, lost = float(row["bound"]), float(row["lost"])
        row["ratio"] = lost / bound if bound else (1.0 if lost == 0 else float("inf"))
    print("| file | notes | voices | bytes | bound | lost | cut short | ratio | mode | s | RMS dB | peak dB "
          "| MAME peak dB |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---|---:|---:|---:|---:|")
    for row in rows:
        print(f"| {file_name(row)} | {float(row['notes']):.0f} | {float(row['bound_voices']):.0f} "
              f"| {float(row['bound_size']):.0f} | {float(row['bound']):.0f} | {float(row['lost']):.0f} "
              f"| {float(row['stolen']):.0f} | {row['ratio']:.2f} | {'rhythm' if float(row['rhythm']) else 'melodic'} "
              f"| {float(row['real_time']):.1f} | {float(row['rms_db']):.1f} | {float(row['peak_db']):.1f} "
              f"| {float(row['mame_peak_db']):.1f} |")
    bound = sum(float(row["bound"]) for row in rows)
    lost = sum(float(row["lost"]) for row in rows)
    small = [row for row in rows if float(row["bound_size"]) == 0]
    small_bound = sum(float(row["bound"]) for row in small)
    small_lost = sum(float(row["lost"]) for row in small)
    over = sum(1 for row in rows if row["ratio"] > 2)
    worst = max(rows, key=lambda row: row["ratio"])
    slowest = max(rows, key=lambda row: float(row["real_time"]))
    print()
    print(f"{len(rows)} files: {lost:.0f} notes lost against a bound of {bound:.0f}: {lost / max(bound, 1):.2f} x; "
          f"the {len(small)} that the bytes do not force: {small_lost:.0f} against {small_bound:.0f}: "
          f"{small_lost / max(small_bound, 1):.2f} x; {over} files above 2 x; "
          f"worst {file_name(worst)} {worst['ratio']:.2f} x; slowest {file_name(slowest)} "
          f"{float(slowest['real_time']):.1f} s")


if __name__ == "__main__":
    main(sys.argv[1])
