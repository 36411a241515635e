"""Reads heaptrack_print's leak listing of a diff between two runs (memory
still held at exit by the longer run beyond the shorter one) and sums it by
call stack: the log panel's text document, and everything else.
    heaptrack_print -f LONG -d SHORT --print-leaks 1 ... | heap_diff.py READS
"""
import re
import sys

SITE = re.compile(r"^(-?[0-9.]+)([KMG]?)B? leaked over -?\d+ calls from:$")
GROUP = re.compile(r"^-?[0-9.]+[KMG]?B? leaked over")
LOG_PANEL = re.compile(r"QText|QPlainText|QWidgetTextControl")
UNITS = {"": 1, "K": 1e3, "M": 1e6, "G": 1e9}


def stacks(lines):
    """Yields (bytes, stack text) for every call stack of the listing."""
    size, stack = None, []
    for line in lines:
        line = line.rstrip("\n")
        match = SITE.match(line)
        if match or GROUP.match(line):
            if size is not None:
                yield size, "\n".join(stack)
            size = float(match.group(1)) * UNITS[match.group(2)] if match else None
            stack = []
        elif size is not None:
            stack.append(line)
    if size is not None:
        yield size, "\n".join(stack)


def main():
    reads = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    panel = other = 0.0
    others = []
    for size, stack in stacks(sys.stdin):
        if LOG_PANEL.search(stack):
            panel += size
        else:
            other += size
            if abs(size) >= 512:
                others.append((size, stack))
    print(f"heap held after {reads} more reads:")
    print(f"  log panel lines: {panel / 1024:8.1f} kB ({panel / reads / 1024:.2f} kB a read)")
    print(f"  everything else: {other / 1024:8.1f} kB ({other / reads / 1024:.2f} kB a read)")
    for size, stack in sorted(others, key=lambda item: -abs(item[0])):
        frames = [f for f in stack.splitlines() if f.strip() and not f.strip().startswith(("in ", "at "))]
        print(f"  {size / 1024:+.1f} kB from " + " <- ".join(f.strip() for f in frames[:4]))


main()
