// Given to emscripten's linker as --pre-js: the program sees node's
// environment (XDG_DATA_HOME, HOME, TERM...) instead of emscripten's made-up
// one, whose defaults are dropped unless node has them too.
Module['preRun'] = [function () {
  if (typeof process !== 'object') {
    return;
  }
  for (const name of ['USER', 'LOGNAME', 'PATH', 'PWD', 'HOME', 'LANG', '_']) {
    ENV[name] = undefined;
  }
  Object.assign(ENV, process.env);
}];
