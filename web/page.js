// The page's module, built into one script after emscripten's loader of the
// engine (createEngine). It only draws the screen the engine returns and
// passes clicks, keys and the dialogs' answers back; every rule of play,
// the highlight's moves included, is the engine's (web/PageSession.cpp).
//
// What the page shows, for tests and tools (the screen is the one value
// each engine call returns, keyed as `rozez-quest transcript` writes it):
//   #caption  textContent = screen.caption ("Rozez Adored -  < NAME >",
//             NAME being the `quest` parameter or the picked file's name).
//   #story    textContent = screen.text exactly (line breaks "\r\n", shown
//             with white-space: pre-wrap); its children are text nodes and
//             span.value elements only, one span for each range of
//             screen.blue, in text order ([start, length]: start counted
//             from 1 in UTF-16 units, as JavaScript counts), an empty
//             range as an empty span; overlapping ranges (the engine makes
//             none) are merged into one span.
//   #panel    textContent = screen.panel: one <p> per line, each holding
//             its line with its "\r\n".
//   #answers  one <button> per entry of screen.answers, in order:
//             textContent = its text ("- Вперёд"), disabled when greyed;
//             the highlighted one has the class "highlighted".
// The address takes `quest` (a file beside the page, demo.qm when absent),
// `seed`, `name` and `answers` (1 … 8, start, back), which play as
// `rozez-quest transcript QUEST --seed --name --answers` does once the
// quest is open: with any of the last three the game starts at once (the
// name box answers `name`, or is cancelled), the message boxes of the start
// and the clicks are answered at once (a quest that does not load is still
// reported), and the page neither offers the autosave nor writes one.
// Without `seed` the generator is seeded with the clock's milliseconds.

const Texts = {
  restart: 'Начать заново? Текущая игра будет потеряна.',
  continueAutosave: 'Эта игра не закончена. Продолжить её?\n(«Нет» — начать заново.)',
  autosaveFailed:
    'Не удалось сохранить игру автоматически: игра идёт дальше, но при выходе может ' +
    'потеряться.\n\n',
  questMissing: (name) => `Не удалось открыть квест «${name}»: файла нет.\n\n` +
    `Cannot open file ${name}: No such file or directory`,
  questUnreadable: (name, why) => `Не удалось открыть квест «${name}»: файл не читается (${why}).`,
  badSeed: (seed) => `seed «${seed}»: нужно целое число от -2^63 до 2^64 - 1; ` +
    'генератор запущен от часов.',
};

// --- Storage: saves in IndexedDB, settings in localStorage ---------------
const Storage = (() => {
  let opened = null;
  const database = () => {
    opened ??= new Promise((resolve, reject) => {
      const request = indexedDB.open('rozez-adored', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('autosave');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    return opened;
  };
  const run = async (mode, act) => {
    const db = await database();
    return new Promise((resolve, reject) => {
      const store = db.transaction('autosave', mode).objectStore('autosave');
      const request = act(store);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  };
  const setting = (name) => {
    try { return localStorage.getItem('rozez-adored.' + name); } catch { return null; }
  };
  const remember = (name, value) => {
    try { localStorage.setItem('rozez-adored.' + name, value); } catch { /* private mode */ }
  };
  return {
    // The autosave of the quest with this key (the desktop's file name
    // without ".save"): its bytes, or null.
    async readAutosave(key) {
      const found = await run('readonly', (store) => store.get(key));
      return found ? new Uint8Array(found) : null;
    },
    writeAutosave: (key, bytes) => run('readwrite', (store) => store.put(bytes.slice().buffer, key)),
    removeAutosave: (key) => run('readwrite', (store) => store.delete(key)),
    setting,
    remember,
  };
})();

// --- The engine -----------------------------------------------------------
class Engine {
  constructor(module) {
    this.M = module;
  }
  // Copies bytes and strings into the engine's memory for one call.
  withMemory(parts, call) {
    const pointers = parts.map((part) => {
      const bytes = typeof part === 'string' ? new TextEncoder().encode(part + '\0') : part;
      const at = this.M._malloc(Math.max(bytes.length, 1));
      this.M.HEAPU8.set(bytes, at);
      return [at, bytes.length];
    });
    try {
      return call(pointers);
    } finally {
      pointers.forEach(([at]) => this.M._free(at));
    }
  }
  text(pointer) {
    return this.M.UTF8ToString(pointer);
  }
  json(pointer) {
    return JSON.parse(this.text(pointer));
  }
  startUp(messageTexts, seedText) {
    return this.withMemory([messageTexts, seedText],
      ([[texts, length], [seed]]) => this.json(this.M._rz_start_up(texts, length, seed)));
  }
  open(name, bytes) {
    return this.withMemory([name, bytes],
      ([[n], [b, length]]) => this.json(this.M._rz_open(n, b, length)));
  }
  restore(name, bytes) {
    return this.withMemory([name, bytes],
      ([[n], [b, length]]) => this.json(this.M._rz_restore(n, b, length)));
  }
  start(name) {
    return this.withMemory([name], ([[n]]) => this.json(this.M._rz_start(n)));
  }
  prepareStart() { return this.json(this.M._rz_prepare_start()); }
  screen() { return this.json(this.M._rz_screen()); }
  click(k) { return this.json(this.M._rz_click(k)); }
  point(k) { return this.json(this.M._rz_point(k)); }
  move(step) { return this.json(this.M._rz_move(step)); }
  takeHighlighted() { return this.json(this.M._rz_take_highlighted()); }
  back() { return this.json(this.M._rz_back()); }
  // {reply, bytes}: bytes null when there was nothing to save.
  save() {
    const reply = this.json(this.M._rz_save());
    const size = this.M._rz_saved_size();
    const at = this.M._rz_saved_bytes();
    return { reply, bytes: reply.done ? this.M.HEAPU8.slice(at, at + size) : null };
  }
  closeAutosave() { return this.text(this.M._rz_close_autosave()); }
  storyLog() { return this.json(this.M._rz_story_log()); }
  storyLogText() { return this.text(this.M._rz_story_log_text()); }
}

// --- Drawing --------------------------------------------------------------
const $ = (selector) => document.querySelector(selector);
const view = {
  caption: $('#caption'),
  story: $('#story'),
  panel: $('#panel'),
  answers: $('#answers'),
  start: $('#start'),
  back: $('#back'),
};

// Text with its blue ranges as text nodes and span.value elements.
function fillColoured(target, text, blue) {
  const ranges = blue.map(([start, length]) => [start - 1, start - 1 + length])
    .sort((a, b) => a[0] - b[0]);
  const merged = [];
  for (const range of ranges) {
    const last = merged[merged.length - 1];
    if (last && range[0] < last[1]) {
      last[1] = Math.max(last[1], range[1]);
    } else {
      merged.push(range.slice());
    }
  }
  const nodes = [];
  let at = 0;
  for (const [from, to] of merged) {
    if (from > at) nodes.push(document.createTextNode(text.slice(at, from)));
    const span = document.createElement('span');
    span.className = 'value';
    if (to > from) span.textContent = text.slice(from, to);
    nodes.push(span);
    at = to;
  }
  if (at < text.length) nodes.push(document.createTextNode(text.slice(at)));
  target.replaceChildren(...nodes);
}

let shown = null; // the screen drawn last

function drawScreen(screen) {
  view.caption.textContent = screen.caption;
  document.title = screen.caption;
  const before = shown ?? { answers: [] };
  if (before.text !== screen.text || JSON.stringify(before.blue) !== JSON.stringify(screen.blue)) {
    fillColoured(view.story, screen.text, screen.blue);
    view.story.scrollTop = 0;
  }
  if (before.panel !== screen.panel) {
    const lines = screen.panel.split(/(?<=\n)/).filter((line) => line !== '');
    view.panel.replaceChildren(...lines.map((line) => {
      const p = document.createElement('p');
      p.textContent = line;
      return p;
    }));
  }
  if (JSON.stringify(before.answers) !== JSON.stringify(screen.answers)) {
    view.answers.replaceChildren(...screen.answers.map((answer, i) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = answer.text;
      button.disabled = !answer.enabled;
      button.dataset.k = String(i + 1);
      return button;
    }));
  }
  [...view.answers.children].forEach((button, i) =>
    button.classList.toggle('highlighted', i + 1 === screen.highlight));
  view.start.hidden = !screen.start;
  view.back.hidden = !screen.back;
  view.back.disabled = !screen.canBack;
  shown = screen;
  followHighlight();
}

// Focus follows the highlighted answer: always after an answer or a
// dialog, otherwise unless the player is elsewhere (a toolbar button).
function followHighlight(always = false) {
  const k = shown?.highlight ?? 0;
  const button = view.answers.children[k - 1];
  if (!button || document.querySelector('dialog[open]:modal')) return;
  const active = document.activeElement;
  if (!always && active && active !== document.body && !view.answers.contains(active)) return;
  if (messageBox.open) return;
  if (active !== button) button.focus({ preventScroll: true });
  button.scrollIntoView({ block: 'nearest' });
}

// --- Dialogs: the page's own; none blocks, each answers through a promise.
const messages = [];
const messageBox = $('#message');

function showMessage(text) {
  messages.push(text);
  if (!messageBox.open) nextMessage();
}
function nextMessage() {
  const text = messages.shift();
  if (text === undefined) {
    messageBox.close();
    followHighlight(true);
    return;
  }
  messageBox.querySelector('.message-text').textContent = text;
  if (!messageBox.open) messageBox.show();
  messageBox.querySelector('.ok').focus();
}
function dismissMessages() {
  messages.length = 0;
  if (messageBox.open) messageBox.close();
}
messageBox.querySelector('.ok').addEventListener('click', nextMessage);
messageBox.addEventListener('keydown', (event) => {
  if (event.key === 'Escape') {
    event.preventDefault();
    nextMessage();
  }
});

function modal(dialog, prepare) {
  return new Promise((resolve) => {
    prepare?.();
    dialog.returnValue = '';
    dialog.addEventListener('close', () => {
      resolve(dialog.returnValue);
      setTimeout(() => (messageBox.open ? messageBox.querySelector('.ok').focus() : followHighlight(true)));
    }, { once: true });
    dialog.showModal();
  });
}

async function askYesNo(text, defaultYes) {
  const box = $('#question');
  const answer = await modal(box, () => {
    box.querySelector('.question-text').textContent = text;
    setTimeout(() => box.querySelector(`button[value="${defaultYes ? 'yes' : 'no'}"]`).focus());
  });
  return answer === 'yes';
}

async function askName() {
  const box = $('#name-box');
  const field = box.querySelector('input');
  const answer = await modal(box, () => {
    field.value = '';
    setTimeout(() => field.focus());
  });
  return answer === 'ok' ? field.value : '';
}

// --- Playing --------------------------------------------------------------
let engine = null;
let scripted = false;      // the address plays a script: no questions, no autosave
let busy = false;          // a question is open: the game waits for its answer
const knownAutosaves = new Map(); // quest key -> whether IndexedDB holds one
let autosaveFailureShown = false;
let scriptName = '';

// Every engine reply passes here: its events, its screen, its autosave.
function apply(reply, { quiet = false } = {}) {
  for (const event of reply.events) {
    if (event.ev === 'msg' && !quiet) showMessage(event.text);
  }
  drawScreen(reply.screen);
  if (!quiet) autosave(reply.screen.autosave, reply.screen.quest);
  return reply;
}

async function autosave(what, key) {
  if (!what || !key || scripted) return;
  try {
    if (what === 'remove') {
      knownAutosaves.set(key, false);
      await Storage.removeAutosave(key);
      return;
    }
    if (what === 'saveIfNone' && await hasAutosave(key)) return;
    const { bytes } = engine.save();
    if (!bytes) return;
    knownAutosaves.set(key, true);
    await Storage.writeAutosave(key, bytes);
  } catch (error) {
    // Once per quest: the player should know, but not on every answer.
    if (!autosaveFailureShown) {
      autosaveFailureShown = true;
      showMessage(Texts.autosaveFailed + String(error?.message ?? error));
    }
  }
}

async function hasAutosave(key) {
  if (!knownAutosaves.has(key)) {
    let found = false;
    try { found = (await Storage.readAutosave(key)) !== null; } catch { /* no storage */ }
    knownAutosaves.set(key, found);
  }
  return knownAutosaves.get(key);
}

function play(command) {
  if (busy || !engine) return null;
  dismissMessages();
  const reply = apply(command());
  followHighlight(true);
  return reply;
}

async function startCommand({ confirm }) {
  if (busy || !engine || !shown?.start) return;
  if (confirm && shown.inProgress && !await asking(() => askYesNo(Texts.restart, false))) return;
  await startNewGame();
}

async function startNewGame() {
  dismissMessages();
  apply(engine.prepareStart());
  const name = await asking(askName);
  apply(engine.start(name));
}

async function asking(question) {
  busy = true;
  try {
    return await question();
  } finally {
    busy = false;
  }
}

// A quest's bytes, named as the caption and the messages name it.
async function openQuest(name, bytes) {
  dismissMessages();
  autosaveFailureShown = false;
  const reply = apply(engine.open(name, bytes));
  if (!reply.done || scripted) return reply;
  const key = reply.screen.quest;
  if (!await hasAutosave(key)) return reply;
  if (await asking(() => askYesNo(Texts.continueAutosave, true))) {
    let saved = null;
    try { saved = await Storage.readAutosave(key); } catch { /* gone meanwhile */ }
    apply(engine.restore(key + '.save', saved ?? new Uint8Array()));
  } else {
    await startNewGame();
  }
  return reply;
}

async function openFile(file) {
  if (!file || busy) return;
  if (file.size > 268435456) {
    // Not read at all: the engine refuses it by its size alone.
    apply(engine.open(file.name, new Uint8Array()));
    return;
  }
  await openQuest(file.name, new Uint8Array(await file.arrayBuffer()));
}

async function fetchBytes(name) {
  const response = await fetch(name);
  if (!response.ok) {
    const error = new Error(`HTTP ${response.status}`);
    error.status = response.status;
    throw error;
  }
  return new Uint8Array(await response.arrayBuffer());
}

// The address's script, token by token, as scripted play clicks.
function runScript(tokens) {
  const quietly = (command) => apply(command(), { quiet: true });
  for (const token of tokens) {
    if (/^[1-8]$/.test(token)) {
      quietly(() => engine.click(Number(token)));
    } else if (token === 'start') {
      if (shown.start) {
        quietly(() => engine.prepareStart());
        quietly(() => engine.start(scriptName));
      }
    } else if (token === 'back') {
      quietly(() => engine.back());
    }
  }
}

// --- Saves as files ---------------------------------------------------------
function download(name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

function questBaseName() {
  const match = /<\s(.*)\s>$/.exec(shown?.caption ?? '');
  const name = (match ? match[1] : 'game').split('/').pop();
  return name.replace(/\.qm$/i, '');
}

function exportSave() {
  if (busy) return;
  const { reply, bytes } = engine.save();
  apply({ ...reply, screen: { ...reply.screen, autosave: '' } });
  if (bytes) download(questBaseName() + '.save', bytes, 'application/octet-stream');
}

async function importSave(file) {
  if (!file || busy) return;
  dismissMessages();
  apply(engine.restore(file.name, new Uint8Array(await file.arrayBuffer())));
}

// --- The story log --------------------------------------------------------
function showStoryLog() {
  if (busy) return;
  const box = $('#log-box');
  const list = box.querySelector('.log-text');
  list.replaceChildren(...engine.storyLog().map((entry) => {
    const p = document.createElement('p');
    if (entry.answer) p.className = 'answer';
    fillColoured(p, entry.text, entry.blue);
    return p;
  }));
  asking(() => modal(box, () => setTimeout(() => { list.scrollTop = list.scrollHeight; })));
}
$('#log-box .save-log').addEventListener('click', () =>
  download(questBaseName() + '.txt', new TextEncoder().encode(engine.storyLogText()),
    'text/plain;charset=utf-8'));

// --- Comfort: text size and colours, remembered ---------------------------
const TextScales = [0.8, 0.9, 1, 1.15, 1.3, 1.5, 1.75, 2];
function applySettings() {
  const scale = Number(Storage.setting('textScale'));
  document.documentElement.style.setProperty('--scale', TextScales.includes(scale) ? scale : 1);
  const scheme = Storage.setting('scheme');
  if (scheme === 'light' || scheme === 'dark') {
    document.documentElement.dataset.scheme = scheme;
  } else {
    delete document.documentElement.dataset.scheme;
  }
}
function changeTextSize(step) {
  const now = Number(getComputedStyle(document.documentElement).getPropertyValue('--scale')) || 1;
  const at = Math.max(0, TextScales.indexOf(now));
  const next = TextScales[Math.min(TextScales.length - 1, Math.max(0, at + step))];
  Storage.remember('textScale', String(next));
  applySettings();
}
function toggleScheme() {
  const dark = document.documentElement.dataset.scheme
    ? document.documentElement.dataset.scheme === 'dark'
    : matchMedia('(prefers-color-scheme: dark)').matches;
  Storage.remember('scheme', dark ? 'light' : 'dark');
  applySettings();
}

// --- Input ------------------------------------------------------------------
function answerOf(target) {
  const button = target instanceof Element ? target.closest('#answers button') : null;
  return button ? Number(button.dataset.k) : 0;
}

view.answers.addEventListener('click', (event) => {
  const k = answerOf(event.target);
  if (k) play(() => engine.click(k));
});
view.answers.addEventListener('mouseover', (event) => {
  const k = answerOf(event.target);
  if (k && k !== shown?.highlight && !busy) apply(engine.point(k));
});
view.answers.addEventListener('focusin', (event) => {
  const k = answerOf(event.target);
  if (k && k !== shown?.highlight && !busy) apply(engine.point(k));
});
view.start.addEventListener('click', () => startCommand({ confirm: true }));
view.back.addEventListener('click', () => play(() => engine.back()));
$('#load').addEventListener('click', () => !busy && $('#quest-file').click());
$('#quest-file').addEventListener('change', (event) => {
  openFile(event.target.files[0]);
  event.target.value = '';
});
$('#save').addEventListener('click', exportSave);
$('#restore').addEventListener('click', () => !busy && $('#save-file').click());
$('#save-file').addEventListener('change', (event) => {
  importSave(event.target.files[0]);
  event.target.value = '';
});
$('#log').addEventListener('click', showStoryLog);
$('#smaller').addEventListener('click', () => changeTextSize(-1));
$('#larger').addEventListener('click', () => changeTextSize(1));
$('#scheme').addEventListener('click', toggleScheme);

document.addEventListener('keydown', (event) => {
  if (busy || !engine || event.altKey || event.ctrlKey || event.metaKey) return;
  const target = event.target;
  if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement) return;
  const onOtherButton = target instanceof HTMLButtonElement && !view.answers.contains(target);
  if (/^[1-8]$/.test(event.key)) {
    event.preventDefault();
    play(() => engine.click(Number(event.key)));
  } else if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
    event.preventDefault();
    dismissMessages();
    apply(engine.move(event.key === 'ArrowUp' ? -1 : 1));
  } else if ((event.key === 'Enter' || event.key === ' ') && !onOtherButton) {
    // On an answer or anywhere else: the highlighted answer, once.
    event.preventDefault();
    play(() => engine.takeHighlighted());
  } else if (event.key === 'Backspace' || event.key === '<') {
    event.preventDefault();
    play(() => engine.back());
  }
});

// Dropping a .qm anywhere on the page loads it as if picked.
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  openFile(event.dataTransfer?.files?.[0]);
});

// Going away: the game is autosaved as the window saves it when it closes.
addEventListener('pagehide', () => {
  if (!engine || scripted || !shown?.quest) return;
  const what = engine.closeAutosave();
  if (what) autosave(what, shown.quest);
});

// --- Start-up ---------------------------------------------------------------
async function main() {
  applySettings();
  const address = new URLSearchParams(location.search);
  const questName = address.get('quest') || 'demo.qm';
  scripted = ['seed', 'name', 'answers'].some((key) => address.has(key));
  scriptName = address.get('name') ?? '';
  const clockSeed = String(Date.now());
  const seed = address.get('seed') ?? clockSeed;

  const [module, messageTexts] = await Promise.all([
    createEngine(),
    fetchBytes('messages_cfg.txt').catch(() => null),
  ]);
  engine = new Engine(module);
  let started = engine.startUp(messageTexts ?? new Uint8Array(), seed);
  if (started.badSeed) {
    showMessage(Texts.badSeed(seed));
    started = engine.startUp(messageTexts ?? new Uint8Array(), clockSeed);
  }
  if (started.error) {
    engine = null;
    showMessage(started.error);
    return;
  }
  apply(engine.screen());

  let bytes = null;
  try {
    bytes = await fetchBytes(questName);
  } catch (error) {
    showMessage(error.status === 404 ? Texts.questMissing(questName)
      : Texts.questUnreadable(questName, error.message));
    return;
  }
  if (!scripted) {
    await openQuest(questName, bytes);
    return;
  }
  const reply = apply(engine.open(questName, bytes));
  if (reply.done) {
    apply(engine.prepareStart(), { quiet: true });
    apply(engine.start(scriptName), { quiet: true });
  }
  const tokens = address.get('answers');
  runScript(tokens ? tokens.split(',') : []);
  document.documentElement.dataset.ready = 'true';
}

main().finally(() => {
  document.documentElement.dataset.ready = 'true';
});
