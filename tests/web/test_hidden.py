"""The page in headless Chromium: the "hidden" case of pagecases.py."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pagecases  # noqa: E402

sys.exit(pagecases.run(["hidden"]))
