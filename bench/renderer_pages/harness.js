// The renderer bench's measurement, shared by every scene (the bench puts it
// into each page in place of its marker). A scene defines
//   scene.setUp(canvas, w, h)   once, on a canvas of the page's size
//                               (false: the page has no such context);
//   scene.draw(seconds)         one frame;
//   scene.counter(rgb)          a 16 x 16 square of exactly that colour at
//                               the page's top-left corner, drawn last.
// The square cycles through three colours the scene never paints, one step
// a frame, so the bench, sampling that pixel on the screen, counts the
// frames that reached the screen. The page counts its own
// requestAnimationFrame callbacks. Reports, as requests to the bench's
// server: /ready (running; with ?lock=1 it waits for a click to lock the
// pointer), /locked, /start (measuring), /result?fps=F&w=W&h=H.
(function () {
  const query = new URLSearchParams(location.search);
  const warmMs = Number(query.get('warm') || 2000);
  const measureMs = Number(query.get('measure') || 5000);
  const lock = query.get('lock') === '1';
  const colours = [[255, 0, 255], [0, 255, 255], [255, 255, 0]];
  const canvas = document.getElementById('scene');
  const report = (what) => { new Image().src = what; };
  const w = innerWidth, h = innerHeight;
  canvas.width = w;
  canvas.height = h;
  if (!scene.setUp(canvas, w, h)) { report('/result?fps=-1&w=' + w + '&h=' + h); return; }
  let frames = 0, painted = 0, phase = lock ? 'waiting' : 'warm', phaseStart = 0;
  function frame(now) {
    scene.draw(now / 1000);
    scene.counter(colours[painted++ % 3]);
    ++frames;
    if (phase === 'warm' && !phaseStart) phaseStart = now;
    if (phase === 'warm' && now - phaseStart >= warmMs) {
      phase = 'measure'; phaseStart = now; frames = 0;
      report('/start');
    } else if (phase === 'measure' && now - phaseStart >= measureMs) {
      phase = 'done';
      report('/result?fps=' + (frames * 1000 / (now - phaseStart)).toFixed(2) + '&w=' + w + '&h=' + h);
    }
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
  if (lock) {
    canvas.addEventListener('click', () => canvas.requestPointerLock());
    document.addEventListener('pointerlockchange', () => {
      if (document.pointerLockElement !== canvas || phase !== 'waiting') return;
      report('/locked');
      phase = 'warm';
    });
  }
  report('/ready');
})();
