#!/usr/bin/env python3
"""The layer check itself: it passes the project's own tree, and it refuses a
planted crossing in a small tree of its own."""
import importlib.util
import pathlib
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
module_spec = importlib.util.spec_from_file_location("check_layers", ROOT / "scripts" / "check-layers.py")
check_layers = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(check_layers)

FOLDERS = [folder for _, folders in check_layers.LAYERS for folder in folders]


def make_tree(base, planted):
    """One folder per layer folder, each with a header that includes only its
    own folder and platform; planted maps a file below src/ to its text."""
    for folder in FOLDERS:
        (base / "src" / folder).mkdir(parents=True)
        (base / "src" / folder / "Own.h").write_text(f'#pragma once\n#include "{folder}/Other.h"\n')
        if folder != "platform":
            (base / "src" / folder / "Uses.cpp").write_text('#include "platform/Base.h"\n')
    for name, text in planted.items():
        path = base / "src" / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


class TestCheckLayers(unittest.TestCase):
    def problems(self, planted):
        with tempfile.TemporaryDirectory() as tmp:
            make_tree(pathlib.Path(tmp), planted)
            return check_layers.check(pathlib.Path(tmp))

    def test_project_tree_keeps_the_order(self):
        self.assertEqual(check_layers.check(ROOT), [])

    def test_allowed_includes_pass(self):
        cases = {
            "a feature uses the window kit": {"catalogue/A.cpp": '#include "ui/CardView.h"\n'},
            "the window kit uses services": {"ui/A.cpp": '#include "services/PortalCall.h"\n'},
            "the main window uses every feature": {
                "app/A.cpp": "".join(f'#include "{f}/X.h"\n' for f in ["catalogue", "fairs", "member", "update"])},
            "services use pictures": {"services/A.cpp": '#include "imbrel/Imbrel.h"\n'},
            "a system header with a slash": {"ui/A.cpp": "#include <QtCore/QString>\n"},
            "a folder that is not in src": {"ui/A.cpp": '#include "portal/Server.h"\n'},
            "a link to a lower library": {"ui/CMakeLists.txt": "target_link_libraries(varnelle_ui PUBLIC varnelle_services)\n"},
        }
        for name, planted in cases.items():
            with self.subTest(name):
                self.assertEqual(self.problems(planted), [])

    def test_crossings_are_refused(self):
        cases = {
            "the window kit includes the main window": ("ui/A.cpp", '#include "app/TfrmTamsker.h"\n', "app/"),
            "a feature includes a sibling feature": ("favourites/A.cpp", '#include "catalogue/TproductForm.h"\n', "catalogue/"),
            "services include the window kit": ("services/RLogin.cpp", '#include "ui/SharedState.h"\n', "ui/"),
            "platform includes the databases": ("platform/A.h", '  #  include "dovra/Dovra.h"\n', "dovra/"),
            "two libraries of one layer": ("dovra/A.cpp", '#include "imbrel/Imbrel.h"\n', "imbrel/"),
            "the updater includes the program": ("updater/A.cpp", '#include "app/SafeApplication.h"\n', "app/"),
            "a feature includes the main window": ("member/A.cpp", '#include "app/TfrmTamsker.h"\n', "app/"),
        }
        for name, (file, text, target) in cases.items():
            with self.subTest(name):
                problems = self.problems({file: text})
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(f"src/{file}:", problems[0])
                self.assertIn(f"includes {target}", problems[0])

    def test_upward_link_is_refused(self):
        problems = self.problems({"services/CMakeLists.txt": "target_link_libraries(varnelle_services\n    PUBLIC varnelle_ui)\n"})
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("links varnelle_ui", problems[0])

    def test_folder_in_no_layer_is_refused(self):
        problems = self.problems({"shell/A.cpp": '#include "platform/Base.h"\n'})
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("src/shell", problems[0])

    def test_the_script_fails_on_a_crossing(self):
        import subprocess
        with tempfile.TemporaryDirectory() as tmp:
            make_tree(pathlib.Path(tmp), {"ui/A.cpp": '#include "catalogue/TfrmNaturalStones.h"\n'})
            result = subprocess.run([sys.executable, str(ROOT / "scripts" / "check-layers.py"), "--root", tmp],
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 1)
            self.assertIn("src/ui/A.cpp:1: includes catalogue/", result.stdout)
            make_tree_ok = pathlib.Path(tmp) / "src" / "ui" / "A.cpp"
            make_tree_ok.write_text('#include "services/X.h"\n')
            result = subprocess.run([sys.executable, str(ROOT / "scripts" / "check-layers.py"), "--root", tmp],
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
