#!/usr/bin/env python3
"""scripts/check-layers on small fixture trees: each wrong include or link is reported with its file and
line, a clean tree passes, and so does the repository itself."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.normpath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(REPOSITORY, "scripts", "check-layers")

# Three layers, lowest first; "top" links "middle" only.
CLEAN = {
    "CMakeLists.txt": "set(MORVANE_LAYERS\n  low      # the bottom\n  middle\n  top\n)\n",
    "low/CMakeLists.txt": "morvane_library(low DEPS PkgConfig::SQLITE3)\n",
    "low/Store.h": "#pragma once\n#include <string>\n",
    "low/Store.cpp": '#include "low/Store.h"\n#include <sqlite3.h>\n',
    "middle/CMakeLists.txt": "morvane_library(middle GAME DEPS low\n  PRIVATE_DEPS fmt::fmt)\n",
    "middle/Game.h": '#pragma once\n#include "low/Store.h"\n#include <fmt/format.h>\n',
    "top/CMakeLists.txt": "morvane_library(top GAME DEPS middle)\n",
    "top/Scene.cpp": '#include "middle/Game.h"\n#include "Local.h"\n',
    "tests/Check.cpp": '#include "top/Scene.h"\n',
}


def run(tree):
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckLayers(unittest.TestCase):
    def test_a_clean_tree_passes(self):
        status, output = run(CLEAN)
        self.assertEqual((status, output), (0, ""))

    def test_each_wrong_include_or_link_is_named_with_its_file_and_line(self):
        cases = [
            ("an include of a folder above",
             {"low/Store.h": '#pragma once\n#include <string>\n#include "middle/Game.h"\n'},
             'low/Store.h:3: includes "middle/Game.h": middle/ is above low/'),
            ("an include of a lower folder that is not linked",
             {"top/Scene.cpp": '#include "middle/Game.h"\n#include "low/Store.h"\n'},
             'top/Scene.cpp:2: includes "low/Store.h": top/ does not link low/'),
            ("an include of a folder outside the layers",
             {"middle/Game.h": '#pragma once\n#include "tests/Check.h"\n'},
             'middle/Game.h:2: includes "tests/Check.h": middle/ does not link tests/'),
            ("a header of SQLite from the default include path",
             {"top/Scene.cpp": '#include "middle/Game.h"\n#include <sqlite3.h>\n'},
             "top/Scene.cpp:2: includes <sqlite3.h>, a header of SQLite, which top/ does not link"),
            ("a header of curl",
             {"middle/Game.h": "#pragma once\n  #  include <curl/curl.h>\n"},
             "middle/Game.h:2: includes <curl/curl.h>, a header of curl, which middle/ does not link"),
            ("a header of SDL",
             {"top/Scene.cpp": "#include <SDL2/SDL.h>\n"},
             "top/Scene.cpp:1: includes <SDL2/SDL.h>, a header of SDL, which top/ does not link"),
            ("a terminal header outside the engine and the front-ends",
             {"low/Store.cpp": "#include <termios.h>\n"},
             "low/Store.cpp:1: includes <termios.h>, a header of the terminal, which low/ does not link"),
            ("a header of the browser page outside the web folders",
             {"top/Scene.cpp": "#include <emscripten.h>\n"},
             "top/Scene.cpp:1: includes <emscripten.h>, a header of the browser page, which top/ does not link"),
            ("a link after an EXCLUDE pattern with parentheses",
             {"middle/CMakeLists.txt": 'morvane_library(middle GAME EXCLUDE "/(Old|Gone)\\.cpp$" DEPS low top)\n'},
             "middle/CMakeLists.txt: links top (top/), which is not below middle/"),
            ("a link to a folder above",
             {"middle/CMakeLists.txt": "morvane_library(middle GAME DEPS low top)\n"},
             "middle/CMakeLists.txt: links top (top/), which is not below middle/"),
            ("a game folder linking SQLite",
             {"top/CMakeLists.txt": "morvane_library(top GAME DEPS middle PRIVATE_DEPS PkgConfig::SQLITE3)\n"},
             "top/CMakeLists.txt: a game folder links PkgConfig::SQLITE3; the game reaches it through platform/"),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                tree = dict(CLEAN)
                tree.update(files)
                status, output = run(tree)
                self.assertEqual(status, 1, output)
                self.assertIn(expected, output.splitlines())

    def test_a_nested_layer_is_checked_as_a_folder_of_its_own(self):
        tree = dict(CLEAN)
        tree["CMakeLists.txt"] = "set(MORVANE_LAYERS low middle/inner middle top)\n"
        tree["middle/inner/CMakeLists.txt"] = "morvane_library(inner GAME DEPS low)\n"
        tree["middle/inner/Rule.h"] = '#include "middle/Game.h"\n'
        status, output = run(tree)
        self.assertEqual(status, 1)
        self.assertEqual(output.splitlines()[0], 'middle/inner/Rule.h:1: includes "middle/Game.h": middle/ is above middle/inner/')

    def test_the_repository_passes(self):
        done = subprocess.run([sys.executable, SCRIPT, REPOSITORY], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout)


if __name__ == "__main__":
    unittest.main()
