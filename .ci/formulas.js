#!/usr/bin/env node
// Writes COUNT random formulas, one a line, the same ones for the same SEED
// on every machine, for comparing what two builds make of them with
// `rozez-quest eval --formulas`. Each formula is built around one kind of
// hard number (KINDS below) inside random surroundings; with KINDS_FILE
// the kind of each line is written there, a line each.
//   node .ci/formulas.js COUNT SEED [KINDS_FILE] > formulas.txt
'use strict';
const fs = require('fs');

const [count, seed, kindsFile] = [Number(process.argv[2]), BigInt(process.argv[3] ?? 1), process.argv[4]];
if (!Number.isInteger(count) || count < 0) {
  process.stderr.write('usage: node .ci/formulas.js COUNT SEED [KINDS_FILE]\n');
  process.exit(2);
}

// SplitMix64: the same draws wherever node runs.
let state = BigInt.asUintN(64, seed);
function next64() {
  state = BigInt.asUintN(64, state + 0x9e3779b97f4a7c15n);
  let z = state;
  z = BigInt.asUintN(64, (z ^ (z >> 30n)) * 0xbf58476d1ce4e5b9n);
  z = BigInt.asUintN(64, (z ^ (z >> 27n)) * 0x94d049bb133111ebn);
  return z ^ (z >> 31n);
}
// A whole number 0 .. n-1.
function below(n) {
  return Number(next64() % BigInt(n));
}
function pick(list) {
  return list[below(list.length)];
}
function digits(n, first = '123456789') {
  let text = pick(first);
  while (text.length < n) {
    text += below(10);
  }
  return text;
}
const comma = () => pick([',', '.']);

// Numbers where 64-bit and 80-bit arithmetic part.
const KINDS = {
  // 16 to 24 significant digits, whole or with a fraction.
  long: () => pick([
    () => digits(16 + below(9)),
    () => digits(1 + below(10)) + comma() + digits(10 + below(12), '0123456789'),
    () => '0' + comma() + '0'.repeat(below(4)) + digits(16 + below(6)),
  ])(),
  // Odd numbers around 2^28 and beyond halved, which round one way or the other.
  half: () => {
    const base = 2 ** (27 + below(5)) + below(2000) * 2 + 1;
    return pick([`${base}/2`, `-${base}/2`, `(${base}/2)`, `${(base - 1) / 2}${comma()}5`]);
  },
  // Quotients just off a whole number, then div or mod.
  nearWhole: () => {
    const b = 1 + below(999);
    const a = b * (1 + below(100000)) + pick([0, 1, -1]);
    const quotient = pick([`${a}/${b}`, `${a}/${b}*${b}`, `(${a}/${b})*${b}/${b}`, `${a}/3*3`]);
    return `(${quotient}) ${pick(['div', 'mod'])} ${pick([1, 2, 3, 7, b, -3, `0${comma()}5`])}`;
  },
  // Products past 2^64 (and past 2^32 on the way).
  huge: () => {
    const factor = () => pick(['999999999', '2147483647', '4294967296', '2000000000', digits(10), digits(7)]);
    let text = factor();
    for (let k = 1 + below(3); k > 0; --k) {
      text += '*' + factor();
    }
    return pick([text, `(${text}) div ${digits(5)}`, `(${text}) mod ${digits(3)}`, `${text}/${digits(12)}`]);
  },
  // Ranges and lists of values, drawn from.
  range: () => {
    const low = below(2000) - 1000;
    const high = low + below(pick([3, 50, 2000000]));
    return pick([
      `[${low}..${high}]`,
      `[${low};${high};${below(9)}]`,
      `[${low}..${high};${high + 5}..${high + 9}]`,
      `[${high}..${low}]`,
      `[p${1 + below(4)}..${high}]`,
    ]);
  },
  // Comparisons and the logic on them.
  compare: () => {
    const side = () => pick([number(), param(), `${digits(1 + below(4))}${comma()}${digits(1 + below(3))}`]);
    return `(${side()} ${pick(['<', '>', '=', '<>', '<=', '>=', 'in', 'to'])} ${side()})`;
  },
};
const kindNames = Object.keys(KINDS);

function number() {
  return pick([() => String(below(20)), () => digits(1 + below(10)), () => '2147483647', () => '2000000000'])();
}
function param() {
  return `[p${1 + below(6)}]`;
}
function operand(depth) {
  const roll = below(10);
  if (roll < 3 || depth > 2) {
    return pick([number, param, KINDS.range])();
  }
  if (roll < 5) {
    return `(${expression(depth + 1)})`;
  }
  if (roll < 6) {
    return `-${operand(depth + 1)}`;
  }
  return KINDS[pick(kindNames)]();
}
function expression(depth) {
  let text = operand(depth);
  for (let k = below(3); k > 0; --k) {
    text += ` ${pick(['+', '-', '*', '/', 'div', 'mod', '<', '>=', '=', 'and', 'or', 'in', 'to'])} ${operand(depth)}`;
  }
  return text;
}

const lines = [];
const kinds = [];
for (let n = 0; n < count; ++n) {
  const kind = kindNames[n % kindNames.length];
  const core = KINDS[kind]();
  const op = () => pick(['+', '-', '*', '/', 'div', 'mod', '>', '=', 'and', 'or']);
  lines.push(pick([
    () => core,
    () => `${core} ${op()} ${operand(1)}`,
    () => `${operand(1)} ${op()} ${core}`,
    () => `(${core}) ${op()} ${expression(1)}`,
  ])());
  kinds.push(kind);
}
process.stdout.write(lines.join('\n') + (lines.length ? '\n' : ''));
if (kindsFile) {
  fs.writeFileSync(kindsFile, kinds.join('\n') + (kinds.length ? '\n' : ''));
}
