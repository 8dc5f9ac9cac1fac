#!/usr/bin/env python3
"""scripts/check-layers on small checkouts of its own: each include against the layers is named,
and a checkout whose includes all run down the layers passes."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / "scripts" / "check-layers"


def checkout(files):
    root = Path(tempfile.mkdtemp(prefix="layers-"))
    for path, text in files.items():
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_text(text)
    subprocess.run(["git", "init", "-q"], cwd=root, check=True)
    return root


def run(root):
    return subprocess.run([sys.executable, str(CHECK), "--root", str(root)], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def test_includes_down_the_layers_pass(self):
        root = checkout({
            "terrain/HeightMap.h": '#include "platform/Log.h"\n#include <vector>\n',
            "platform/Log.h": "#pragma once\n",
            "engine/Engine.cpp": '#include "engine/Engine.h"\n#include "labels/Overlay.h"\n',
            "engine/Engine.h": "#pragma once\n",
            "labels/Overlay.h": '#include "scene/Frame.h"\n',
            "scene/Frame.h": "#pragma once\n",
            "render/View.cpp": "#include <GLES3/gl3.h>\n",
            "tests/engine/EngineTest.cpp": '#include "app/window/AppWindow.h"\n#include <SDL2/SDL.h>\n',
        })
        result = run(root)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout, "")

    def test_each_include_against_the_layers_is_named(self):
        cases = [
            # (file, its text, what the line must say)
            ("engine/Engine.cpp", '#include "view/ViewControl.h"\n', "engine includes view/ViewControl.h, which stands above it"),
            ("info/Point.h", '#include "net/Downloader.h"\n', "info includes net/Downloader.h, which stands beside it"),
            ("app/window/Screen.cpp", '#include "app/commands/Run.h"\n', "app/window includes app/commands/Run.h, which stands above it"),
            ("terrain/Mesh.cpp", "#include <GLES3/gl3.h>\n", "terrain includes <GLES3/gl3.h>, which only drawing code may"),
            ("view/Touch.cpp", "#include <imgui.h>\n", "view includes <imgui.h>, which only drawing code may"),
            ("places/Near.cpp", '#include "../engine/Engine.h"\n', "places includes ../engine/Engine.h, which stands above it"),
        ]
        files = {path: text for path, text, _ in cases}
        files["engine/Engine.h"] = "#pragma once\n"
        root = checkout(files)
        result = run(root)
        self.assertEqual(result.returncode, 1)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), len(cases), result.stdout)
        for path, _, message in cases:
            self.assertIn(f"{path}:1: {message}", lines)


if __name__ == "__main__":
    unittest.main()
