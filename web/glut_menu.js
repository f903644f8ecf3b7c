// GLUT for TEZMO in a browser, its menu and input: the right-button menu as HTML, opened by the
// mouse, a long press on a touch screen or the keyboard, and the keys and pointer GLUT hands the
// program.
mergeInto(LibraryManager.library, {
  $TEZMO_MENU: {
    longPress: 500,  // ms
    touchSlop: 10,   // CSS pixels a finger may move and still be pressing

    // The character GLUT hands its keyboard routine, or -1 for a key it hands to none.
    characterOf: function(event) {
      var named = { Escape: 27, Enter: 13, Tab: 9, Backspace: 8, Delete: 127 };
      if (event.key in named) return named[event.key];
      if (event.key.length === 1 && event.key.charCodeAt(0) < 256) return event.key.charCodeAt(0);
      return -1;
    },

    // At the pointer; near the right or bottom edge it opens leftwards or upwards instead, so
    // that every entry is within the view.
    open: function(x, y) {
      var menu = TEZMO.menu, view = document.documentElement;
      if (!menu.element) return;
      menu.element.hidden = false;
      var width = menu.element.offsetWidth, height = menu.element.offsetHeight;
      if (x + width > view.clientWidth) x = Math.max(0, x - width);
      if (y + height > view.clientHeight) y = Math.max(0, y - height);
      menu.element.style.left = x + 'px';
      menu.element.style.top = y + 'px';
      menu.open = true;
    },
    // After a resize or a turn of the phone, the open menu moves as little as brings it into view.
    keepInView: function() {
      var element = TEZMO.menu.element, view = document.documentElement;
      var x = Math.max(0, Math.min(element.offsetLeft, view.clientWidth - element.offsetWidth));
      var y = Math.max(0, Math.min(element.offsetTop, view.clientHeight - element.offsetHeight));
      element.style.left = x + 'px';
      element.style.top = y + 'px';
    },
    close: function() {
      var menu = TEZMO.menu;
      if (menu.element) {
        if (menu.element.contains(document.activeElement)) document.activeElement.blur();
        TEZMO_MENU.light(null);
        menu.element.hidden = true;
      }
      menu.open = false;
      menu.dragging = false;
      menu.fromKeyboard = false;
    },
    // From the keyboard the menu opens in the picture's middle, its first entry lit and focused.
    openFromKeyboard: function() {
      var menu = TEZMO.menu, box = TEZMO.canvas.getBoundingClientRect();
      if (!menu.element || !menu.element.children.length) return;
      TEZMO_MENU.open(box.left + box.width / 2, box.top + box.height / 2);
      menu.fromKeyboard = true;
      TEZMO_MENU.move(0);
    },
    // Lights the entry `step` after the one lit (the first when none is), round the end.
    move: function(step) {
      var entries = Array.prototype.slice.call(TEZMO.menu.element.children);
      var at = entries.indexOf(TEZMO.menu.element.querySelector('.lit'));
      var next = at < 0 ? 0 : (at + step + entries.length) % entries.length;
      TEZMO_MENU.light(entries[next]);
      entries[next].focus();
    },
    entryAt: function(x, y) {
      var hit = document.elementFromPoint(x, y);
      return hit && hit.parentNode === TEZMO.menu.element ? hit : null;
    },
    choose: function(entry) {
      var value = Number(entry.dataset.value), callback = TEZMO.menu.callback;
      TEZMO_MENU.close();
      TEZMO.call(function() { {{{ makeDynCall('vi', 'callback') }}}(value); });
    },
    light: function(entry) {
      var entries = TEZMO.menu.element.children;
      for (var i = 0; i < entries.length; ++i) entries[i].classList.toggle('lit', entries[i] === entry);
    },

    listen: function() {
      var canvas = TEZMO.canvas, menu = TEZMO.menu;
      // Keys are the program's, but for a context menu's own: the context-menu key or Shift+F10
      // opens the menu, and while it is open the arrows move between its entries and Enter
      // chooses the one lit. Escape keeps its meaning, the end of TEZMO.
      window.addEventListener('keydown', function(event) {
        if (TEZMO.ended) return;
        if (event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey)) {
          event.preventDefault();
          if (!menu.open) TEZMO_MENU.openFromKeyboard();
          return;
        }
        if (menu.open && (event.key === 'ArrowDown' || event.key === 'ArrowUp')) {
          event.preventDefault();
          TEZMO_MENU.move(event.key === 'ArrowDown' ? 1 : -1);
          return;
        }
        var lit = menu.open && menu.element.querySelector('.lit');
        if (lit && event.key === 'Enter') {
          event.preventDefault();
          TEZMO_MENU.choose(lit);
          return;
        }
        var key = TEZMO_MENU.characterOf(event);
        if (key < 0 || !TEZMO.keyboard) return;  // the browser's own shortcuts stay the browser's
        TEZMO.call(function() {
          {{{ makeDynCall('viii', 'TEZMO.keyboard') }}}(key, TEZMO.pointerX, TEZMO.pointerY);
        });
      });
      canvas.addEventListener('mousemove', function(event) {  // in the window's device pixels
        TEZMO.pointerX = Math.floor(event.offsetX * TEZMO.ratio);
        TEZMO.pointerY = Math.floor(event.offsetY * TEZMO.ratio);
      });
      document.addEventListener('contextmenu', function(event) {
        if (event.target === canvas || menu.element.contains(event.target) || menu.fromKeyboard)
          event.preventDefault();
      });
      // The mouse: press to open, then let go on an entry, or click to open and click one.
      canvas.addEventListener('mousedown', function(event) {
        if (menu.open || event.button !== menu.button || TEZMO.ended) return;
        TEZMO_MENU.open(event.clientX, event.clientY);
        menu.pressX = event.clientX;
        menu.pressY = event.clientY;
        menu.dragging = true;
        event.preventDefault();
      });
      document.addEventListener('mousedown', function(event) {
        if (menu.open && !menu.dragging && !menu.element.contains(event.target)) {
          TEZMO_MENU.close();  // a click elsewhere closes it and does nothing more
          event.stopPropagation();
        }
      }, true);
      document.addEventListener('mousemove', function(event) {
        if (menu.open) TEZMO_MENU.light(TEZMO_MENU.entryAt(event.clientX, event.clientY));
      });
      document.addEventListener('mouseup', function(event) {
        if (!menu.open) return;
        var entry = TEZMO_MENU.entryAt(event.clientX, event.clientY);
        var moved = Math.abs(event.clientX - menu.pressX) + Math.abs(event.clientY - menu.pressY) > 4;
        if (menu.dragging) {
          menu.dragging = false;
          if (moved && entry) TEZMO_MENU.choose(entry);  // a press, drag and release
          return;                                    // a click: it stays open
        }
        if (entry) TEZMO_MENU.choose(entry);
      });
      // Touch: a long press of one finger that stays put opens the menu; a tap on an entry chooses
      // it, and a tap anywhere else closes it. A second finger, a move of more than a few pixels
      // or a touch the browser cancels is no long press. The page neither scrolls nor zooms.
      canvas.addEventListener('touchstart', function(event) {
        event.preventDefault();
        clearTimeout(menu.pressTimer);
        if (TEZMO.ended) return;
        if (menu.open) {
          menu.tapping = true;  // on the picture, beside the menu
          return;
        }
        if (event.touches.length !== 1) return;
        menu.pressX = event.touches[0].clientX;
        menu.pressY = event.touches[0].clientY;
        menu.pressTimer = setTimeout(function() { TEZMO_MENU.open(menu.pressX, menu.pressY); }, TEZMO_MENU.longPress);
      }, { passive: false });
      canvas.addEventListener('touchmove', function(event) {
        event.preventDefault();
        var touch = event.touches[0];
        if (Math.abs(touch.clientX - menu.pressX) + Math.abs(touch.clientY - menu.pressY) > TEZMO_MENU.touchSlop)
          clearTimeout(menu.pressTimer);
      }, { passive: false });
      canvas.addEventListener('touchend', function(event) {
        event.preventDefault();
        clearTimeout(menu.pressTimer);
        if (menu.open && menu.tapping) TEZMO_MENU.close();
        menu.tapping = false;
      }, { passive: false });
      canvas.addEventListener('touchcancel', function() {
        clearTimeout(menu.pressTimer);
        menu.tapping = false;
      });
      document.addEventListener('touchend', function(event) {
        if (!menu.open || event.target === canvas) return;
        event.preventDefault();
        var touch = event.changedTouches[0];
        var entry = TEZMO_MENU.entryAt(touch.clientX, touch.clientY);
        if (entry) TEZMO_MENU.choose(entry);
        else TEZMO_MENU.close();
      }, { passive: false });
    },
  },
});
