#!/usr/bin/env node
// check-links ROOT FILE.md...: every relative link and image in the given Markdown files
// (Markdown links, HTML src= and href=) names a file or directory inside ROOT, every
// #fragment one of the target guide's headings, every image has alt text, and every path of
// the tree named in code (`tools/mkshowpic/sniff.cpp`, a command's `scripts/run-web`) is
// there. Links in code blocks and code spans are text, not links. Exit 0 when all hold, 1 naming each that
// does not, 2 on a bad command line.
import { existsSync, readFileSync, realpathSync, statSync } from "node:fs";
import { dirname, relative, resolve } from "node:path";

// The lines outside fenced code blocks (numbers kept: a fenced line is empty).
function unfencedLines(text) {
  let fenced = false;
  return text.split("\n").map((line) => {
    if (/^\s*```/.test(line)) {
      fenced = !fenced;
      return "";
    }
    return fenced ? "" : line;
  });
}

// The same with code spans emptied: what may hold links.
function proseLines(text) {
  return unfencedLines(text).map((line) => line.replace(/`[^`]*`/g, "``"));
}

// The tree's own paths named in code (spans and fenced blocks): words that begin with one of
// the tree's top directories. Placeholders (`DIR`, `*`, `X.gz`, ...) are left alone.
const topDirectories = "bench|cmake|demo|dist|docs|fuzz|man|platform|programs|scripts|showpic|tests|tools";
const treePath = new RegExp(`^(?:${topDirectories})/[a-z0-9_./-]*$`);

function codeWordsOf(text) {
  const words = [];
  let fenced = false;
  text.split("\n").forEach((line, index) => {
    if (/^\s*```/.test(line)) {
      fenced = !fenced;
      return;
    }
    const code = fenced ? [line] : [...line.matchAll(/`([^`]*)`/g)].map((m) => m[1]);
    for (const part of code)
      for (const word of part.split(/[\s=(),;:'"]+/))
        if (treePath.test(word)) words.push({ word, line: index + 1 });
  });
  return words;
}

// GitHub's anchor of a heading: lower case, punctuation dropped, spaces made hyphens.
function anchorOf(heading) {
  return heading
    .trim()
    .toLowerCase()
    .replace(/[^\p{L}\p{N} _-]/gu, "")
    .replace(/ /g, "-");
}

function anchorsOf(file) {
  const anchors = new Set();
  for (const line of unfencedLines(readFileSync(file, "utf8"))) {
    const heading = /^#{1,6}\s+(.*)$/.exec(line);
    if (heading) anchors.add(anchorOf(heading[1]));
  }
  return anchors;
}

// Every link of a line: {target, image, alt}.
function linksOf(line) {
  const links = [];
  for (const m of line.matchAll(/(!?)\[([^\]]*)\]\(([^)\s]+)(?:\s+"[^"]*")?\)/g))
    links.push({ target: m[3], image: m[1] === "!", alt: m[2] });
  for (const m of line.matchAll(/<img\b[^>]*>/gi)) {
    const src = /\ssrc="([^"]*)"/i.exec(m[0]);
    const alt = /\salt="([^"]*)"/i.exec(m[0]);
    links.push({ target: src ? src[1] : "", image: true, alt: alt ? alt[1] : "" });
  }
  for (const m of line.matchAll(/<a\b[^>]*\shref="([^"]*)"/gi))
    links.push({ target: m[1], image: false, alt: "" });
  return links;
}

function isExternal(target) {
  return /^[a-z][a-z0-9+.-]*:/i.test(target);
}

// What is wrong with one link, or "" when it holds.
function problemOf(root, file, link) {
  if (link.image && !link.alt.trim()) return `the image ${link.target || "(no src)"} has no alt text`;
  if (!link.target) return "a link with no target";
  if (isExternal(link.target)) return "";
  const [path, fragment] = link.target.split("#", 2);
  const target = path ? resolve(dirname(file), decodeURIComponent(path)) : file;
  const inTree = relative(root, target);
  if (inTree.startsWith("..")) return `${link.target} leaves the tree`;
  if (!existsSync(target)) return `${link.target}: no such file`;
  if (relative(root, realpathSync(target)).startsWith("..")) return `${link.target} leaves the tree`;
  if (fragment === undefined) return "";
  if (!statSync(target).isFile() || !target.endsWith(".md")) return `${link.target}: a fragment of a file that is no guide`;
  return anchorsOf(target).has(fragment) ? "" : `${link.target}: no such heading`;
}

function main(args) {
  if (args.length < 2) {
    console.error("usage: check-links ROOT FILE.md...");
    return 2;
  }
  const root = realpathSync(args[0]);
  const problems = [];
  for (const name of args.slice(1)) {
    const file = resolve(root, name);
    if (!existsSync(file)) {
      problems.push(`${name}: no such file`);
      continue;
    }
    const text = readFileSync(file, "utf8");
    proseLines(text).forEach((line, index) => {
      for (const link of linksOf(line)) {
        const problem = problemOf(root, file, link);
        if (problem) problems.push(`${relative(root, file)}:${index + 1}: ${problem}`);
      }
    });
    for (const { word, line } of codeWordsOf(text))
      if (!existsSync(resolve(root, word)))
        problems.push(`${relative(root, file)}:${line}: ${word}: no such file in the tree`);
  }
  for (const problem of problems) console.error(problem);
  if (problems.length) return 1;
  return 0;
}

process.exitCode = main(process.argv.slice(2));
