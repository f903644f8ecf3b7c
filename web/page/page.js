// The page's part: which canvas GLUT draws on, and the language of each of the menu's labels,
// which are the program's own whatever the page's language. Loaded before the page's words
// (words.js), which add theirs, and the program (tezmo.js).
var Module = { canvas: document.getElementById('canvas'),
               menuLanguages: { 'Pohyb t\u011bles': 'cs', 'Sleduj torus': 'cs', 'Exit': 'en' } };
