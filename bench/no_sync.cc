// no_sync: preloaded into a benchmark run, makes fdatasync and fsync return
// at once, so that the run's cost without putting its log on the disk can
// be set beside the real one.
//
//   LD_PRELOAD=.../libno_sync.so datwacht ...

extern "C" int fdatasync(int) {
  return 0;
}

extern "C" int fsync(int) {
  return 0;
}
