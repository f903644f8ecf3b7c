// GLUT for TEZMO in a browser, its menu and input: the right-button menu as HTML, built here from
// GLUT's calls, opened by the mouse, a long press on a touch screen or the keyboard, and the keys
// and pointer GLUT hands the program. It runs the program's callbacks through the page's life
// (glut_page.js), which never calls back here but to close the menu at the end.
mergeInto(LibraryManager.library, {
  $TEZMO_MENU__deps: ['$TEZMO'],
  $TEZMO_MENU: {
    keyboard: 0,                  // the program's keyboard callback
    pointerX: 0, pointerY: 0,     // device pixels, as the window's size
    callback: 0, element: null, button: -1,  // the menu's callback, its entries, the button it is on
    open: false, fromKeyboard: false,
    pressX: 0, pressY: 0, dragging: false,   // CSS pixels: where the press that opened it began
    pressTimer: 0, tapping: false,
    longPress: 500,  // ms
    touchSlop: 10,   // CSS pixels a finger may move and still be pressing
    dragSlop: 4,     // CSS pixels the mouse may move between press and release and still be a click

    // ---- The menu as GLUT makes it ----------------------------------------------------------

    create: function(callback) {
      var element = TEZMO_MENU.element = document.getElementById('menu');
      element.textContent = '';
      TEZMO_MENU.callback = callback;
    },
    addEntry: function(label, value) {
      var entry = document.createElement('div');
      entry.textContent = label;
      entry.dataset.value = value;
      var language = (Module['menuLanguages'] || {})[label];
      if (language) entry.lang = language;  // spoken by its own language's rules
      entry.setAttribute('role', 'menuitem');
      entry.tabIndex = -1;  // focused from the keyboard, never by Tab
      TEZMO_MENU.element.appendChild(entry);
    },

    // ---- Opening, lighting, choosing ----------------------------------------------------------

    // At the pointer; near the right or bottom edge it opens leftwards or upwards instead, so
    // that every entry is within the view.
    show: function(x, y) {
      var element = TEZMO_MENU.element, view = document.documentElement;
      if (!element) return;
      element.hidden = false;
      var width = element.offsetWidth, height = element.offsetHeight;
      if (x + width > view.clientWidth) x = Math.max(0, x - width);
      if (y + height > view.clientHeight) y = Math.max(0, y - height);
      element.style.left = x + 'px';
      element.style.top = y + 'px';
      TEZMO_MENU.open = true;
    },
    // After a resize or a turn of the phone, the open menu moves as little as brings it into view.
    keepInView: function() {
      var element = TEZMO_MENU.element, view = document.documentElement;
      if (!TEZMO_MENU.open) return;
      var x = Math.max(0, Math.min(element.offsetLeft, view.clientWidth - element.offsetWidth));
      var y = Math.max(0, Math.min(element.offsetTop, view.clientHeight - element.offsetHeight));
      element.style.left = x + 'px';
      element.style.top = y + 'px';
    },
    close: function() {
      var element = TEZMO_MENU.element;
      if (element) {
        if (element.contains(document.activeElement)) document.activeElement.blur();
        TEZMO_MENU.highlight(null);
        element.hidden = true;
      }
      TEZMO_MENU.open = false;
      TEZMO_MENU.dragging = false;
      TEZMO_MENU.fromKeyboard = false;
    },
    // From the keyboard the menu opens in the picture's middle, its first entry highlighted and
    // focused.
    showFromKeyboard: function() {
      var element = TEZMO_MENU.element, box = TEZMO.canvas.getBoundingClientRect();
      if (!element || !element.children.length) return;
      TEZMO_MENU.show(box.left + box.width / 2, box.top + box.height / 2);
      TEZMO_MENU.fromKeyboard = true;
      TEZMO_MENU.move(0);
    },
    // Highlights the entry `step` after the one highlighted (the first when none is), round the end.
    move: function(step) {
      var entries = Array.prototype.slice.call(TEZMO_MENU.element.children);
      var at = entries.indexOf(TEZMO_MENU.highlighted());
      var next = at < 0 ? 0 : (at + step + entries.length) % entries.length;
      TEZMO_MENU.highlight(entries[next]);
      entries[next].focus();
    },
    highlighted: function() {
      return TEZMO_MENU.open ? TEZMO_MENU.element.querySelector('.highlighted') : null;
    },
    highlight: function(entry) {
      var entries = TEZMO_MENU.element.children;
      for (var i = 0; i < entries.length; ++i) entries[i].classList.toggle('highlighted', entries[i] === entry);
    },
    entryAt: function(x, y) {
      var hit = document.elementFromPoint(x, y);
      return hit && hit.parentNode === TEZMO_MENU.element ? hit : null;
    },
    choose: function(entry) {
      var value = Number(entry.dataset.value), callback = TEZMO_MENU.callback;
      TEZMO_MENU.close();
      TEZMO.call(callback, value);
    },

    // ---- Input, one listener for each job -----------------------------------------------------

    listen: function() {
      var canvas = TEZMO.canvas, M = TEZMO_MENU, held = { passive: false };
      window.addEventListener('keydown', M.keyDown);
      canvas.addEventListener('mousemove', M.trackPointer);
      document.addEventListener('contextmenu', M.holdBackBrowsersMenu);
      canvas.addEventListener('mousedown', M.pressOnPicture);
      document.addEventListener('mousedown', M.pressElsewhere, true);
      document.addEventListener('mousemove', M.highlightUnderPointer);
      document.addEventListener('mouseup', M.release);
      canvas.addEventListener('touchstart', M.touchOnPicture, held);
      canvas.addEventListener('touchmove', M.moveFinger, held);
      canvas.addEventListener('touchend', M.liftFromPicture, held);
      canvas.addEventListener('touchcancel', M.touchCancelled);
      document.addEventListener('touchend', M.tapOnMenu, held);
      window.addEventListener('resize', M.keepInView);
      TEZMO.whenEnded.push(M.close);
    },

    // The character GLUT hands its keyboard routine, or -1 for a key it hands to none: with
    // Control, as freeglut on X11 hands it (M.controlled).
    characterOf: function(event) {
      var named = { Escape: 27, Enter: 13, Tab: 9, Backspace: 8, Delete: 127 };
      var c = -1;
      if (event.key in named) c = named[event.key];
      else if (event.key.length === 1 && event.key.charCodeAt(0) < 256) c = event.key.charCodeAt(0);
      return c >= 0 && event.ctrlKey ? TEZMO_MENU.controlled(c) : c;
    },
    // Character c with Control held, by Xlib's rule (XLookupString's, in libX11's KeyBind.c),
    // which freeglut on X11 hands on: '@' to '~' and space keep their low five bits (Ctrl+A and
    // Ctrl+a are 1, Ctrl+[ is 27 and so ends TEZMO as Escape does, Ctrl+@ and Ctrl+space are 0,
    // Ctrl+_ is 31); of the digits, '2' is 0, '3' to '7' are 27 to 31 and '8' is 127; '/' is 31.
    // Any other character, Escape, Enter, Tab, Backspace, Delete and Latin-1's, stays itself.
    controlled: function(c) {
      if ((c >= 0x40 && c < 0x7F) || c === 0x20) return c & 0x1F;
      if (c === 0x32) return 0;
      if (c >= 0x33 && c <= 0x37) return c - 0x33 + 27;
      if (c === 0x38) return 127;
      if (c === 0x2F) return 31;
      return c;
    },
    // Keys are the program's, but for a context menu's own: the context-menu key or Shift+F10
    // opens the menu, and while it is open the arrows move between its entries and Enter
    // chooses the one highlighted. Escape keeps its meaning, the end of TEZMO.
    keyDown: function(event) {
      var M = TEZMO_MENU;
      if (TEZMO.ended) return;
      if (event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey)) {
        event.preventDefault();
        if (!M.open) M.showFromKeyboard();
        return;
      }
      if (M.open && (event.key === 'ArrowDown' || event.key === 'ArrowUp')) {
        event.preventDefault();
        M.move(event.key === 'ArrowDown' ? 1 : -1);
        return;
      }
      var highlighted = M.highlighted();
      if (highlighted && event.key === 'Enter') {
        event.preventDefault();
        M.choose(highlighted);
        return;
      }
      var key = M.characterOf(event);
      if (key < 0 || !M.keyboard) return;  // the browser's own shortcuts stay the browser's
      TEZMO.call(M.keyboard, key, M.pointerX, M.pointerY);
    },
    trackPointer: function(event) {  // in the window's device pixels
      TEZMO_MENU.pointerX = Math.floor(event.offsetX * TEZMO.ratio);
      TEZMO_MENU.pointerY = Math.floor(event.offsetY * TEZMO.ratio);
    },
    holdBackBrowsersMenu: function(event) {
      var M = TEZMO_MENU;
      if (event.target === TEZMO.canvas || M.element.contains(event.target) || M.fromKeyboard)
        event.preventDefault();
    },

    // The mouse: press to open, then let go on an entry, or click to open and click one.
    pressOnPicture: function(event) {
      var M = TEZMO_MENU;
      if (M.open || event.button !== M.button || TEZMO.ended) return;
      M.show(event.clientX, event.clientY);
      M.pressX = event.clientX;
      M.pressY = event.clientY;
      M.dragging = true;
      event.preventDefault();
    },
    pressElsewhere: function(event) {  // a click beside the open menu closes it and does nothing more
      var M = TEZMO_MENU;
      if (M.open && !M.dragging && !M.element.contains(event.target)) {
        M.close();
        event.stopPropagation();
      }
    },
    highlightUnderPointer: function(event) {
      if (TEZMO_MENU.open) TEZMO_MENU.highlight(TEZMO_MENU.entryAt(event.clientX, event.clientY));
    },
    release: function(event) {
      var M = TEZMO_MENU;
      if (!M.open) return;
      var entry = M.entryAt(event.clientX, event.clientY);
      var moved = Math.abs(event.clientX - M.pressX) + Math.abs(event.clientY - M.pressY) > M.dragSlop;
      if (M.dragging) {
        M.dragging = false;
        if (moved && entry) M.choose(entry);  // a press, drag and release
        return;                               // a click: it stays open
      }
      if (entry) M.choose(entry);
    },

    // Touch: a long press of one finger that stays put opens the menu; a tap on an entry chooses
    // it, and a tap anywhere else closes it. A second finger, a move of more than a few pixels
    // or a touch the browser cancels is no long press. The page neither scrolls nor zooms.
    touchOnPicture: function(event) {
      var M = TEZMO_MENU;
      event.preventDefault();
      clearTimeout(M.pressTimer);
      if (TEZMO.ended) return;
      if (M.open) {
        M.tapping = true;  // on the picture, beside the menu
        return;
      }
      if (event.touches.length !== 1) return;
      M.pressX = event.touches[0].clientX;
      M.pressY = event.touches[0].clientY;
      M.pressTimer = setTimeout(function() { M.show(M.pressX, M.pressY); }, M.longPress);
    },
    moveFinger: function(event) {
      var M = TEZMO_MENU, touch = event.touches[0];
      event.preventDefault();
      if (Math.abs(touch.clientX - M.pressX) + Math.abs(touch.clientY - M.pressY) > M.touchSlop)
        clearTimeout(M.pressTimer);
    },
    liftFromPicture: function(event) {
      var M = TEZMO_MENU;
      event.preventDefault();
      clearTimeout(M.pressTimer);
      if (M.open && M.tapping) M.close();
      M.tapping = false;
    },
    touchCancelled: function() {
      clearTimeout(TEZMO_MENU.pressTimer);
      TEZMO_MENU.tapping = false;
    },
    tapOnMenu: function(event) {
      var M = TEZMO_MENU;
      if (!M.open || event.target === TEZMO.canvas) return;
      event.preventDefault();
      var touch = event.changedTouches[0];
      var entry = M.entryAt(touch.clientX, touch.clientY);
      if (entry) M.choose(entry);
      else M.close();
    },
  },
});
