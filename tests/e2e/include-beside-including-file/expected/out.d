out.cmd: main.rxs lib/a.rxs lib/b.rxs src/c.rxs src/b.rxs
lib/a.rxs:
lib/b.rxs:
src/c.rxs:
src/b.rxs:
