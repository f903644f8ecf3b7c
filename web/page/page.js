// The page's part: which canvas GLUT draws on. Loaded before the program (tezmo.js).
var Module = { canvas: document.getElementById('canvas') };
