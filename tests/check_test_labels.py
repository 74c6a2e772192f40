#!/usr/bin/env python3
"""Checks that every CTest case of the build tree in the working directory has
a time limit and exactly one kind label, `unit` or `e2e`, and that `slow`
stands only beside `e2e`, with the slow time limit.

Usage: check_test_labels.py CTEST TIMEOUT SLOW_TIMEOUT
"""
import json
import subprocess
import sys


def main():
    ctest, timeout, slow_timeout = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    listing = subprocess.run([ctest, "--show-only=json-v1"], check=True,
                             capture_output=True, text=True).stdout
    faults = []
    for test in json.loads(listing)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        labels = set(properties.get("LABELS", []))
        kinds = labels & {"unit", "e2e"}
        limit = properties.get("TIMEOUT")
        name = test["name"]
        if len(kinds) != 1:
            faults.append(f"{name}: labels {sorted(labels)}, not exactly one of unit and e2e")
        if labels - {"unit", "e2e", "slow"}:
            faults.append(f"{name}: unknown labels {sorted(labels - {'unit', 'e2e', 'slow'})}")
        if "slow" in labels and kinds != {"e2e"}:
            faults.append(f"{name}: slow but not e2e")
        expected = slow_timeout if "slow" in labels else timeout
        if limit is None or float(limit) != expected:
            faults.append(f"{name}: time limit {limit}, expected {expected:g}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
