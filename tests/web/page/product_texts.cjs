// The program's own texts, as the native build writes them from texts/product_texts.h: the JSON
// file DAMPPLOT_TEXTS names (CTest names the native build's texts/product_texts.json), or else
// the dev build's, for a script run by hand. Null when there is none: listing a script's cases
// needs no build; running one does (requireTexts).
'use strict';

const fs = require('fs');
const path = require('path');

const FILE = process.env.DAMPPLOT_TEXTS ||
  path.join(__dirname, '..', '..', '..', 'build', 'texts', 'product_texts.json');
const TEXTS = fs.existsSync(FILE) ? JSON.parse(fs.readFileSync(FILE, 'utf8')) : null;

function requireTexts() {
  if (TEXTS === null) {
    throw new Error(`no texts at ${FILE}: build the dev preset, or set DAMPPLOT_TEXTS to the ` +
      'native build\'s texts/product_texts.json');
  }
  return TEXTS;
}

module.exports = { TEXTS, requireTexts };
