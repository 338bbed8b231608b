"""The program's own texts, as the build writes them from texts/product_texts.h: the JSON file
that DAMPPLOT_TEXTS names (CTest names its build's texts/product_texts.json), or else the dev
build's, for a script run by hand; read once."""

import json
import os

DEV_BUILD_TEXTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build",
                               "texts", "product_texts.json")


def _read():
    path = os.environ.get("DAMPPLOT_TEXTS") or DEV_BUILD_TEXTS
    try:
        with open(path, encoding="utf-8") as texts:
            return json.load(texts)
    except FileNotFoundError:
        raise RuntimeError(f"no texts at {path}: build the dev preset, or set DAMPPLOT_TEXTS to a "
                           "build's texts/product_texts.json") from None


TEXTS = _read()
SPLASH_WINDOW_TITLE = TEXTS["splash_window_title"]
