out.cmd: main.rxs release.rxs
release.rxs:
