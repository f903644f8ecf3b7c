// The page's part: which canvas GLUT draws on, and the languages of the menu's labels that are
// not in the page's own. Loaded before the program (tezmo.js).
var Module = { canvas: document.getElementById('canvas'),
               menuLanguages: { 'Pohyb t\u011bles': 'cs', 'Sleduj torus': 'cs' } };
