// Before the program starts: its command line from the page's address (?seed=N, ?mute, ?opl=mame, ?record,
// ?script=URL, a script or a recording), the player's stages from the browser's storage, and a folder for a
// script's captures.
(function() {
  var params = new URLSearchParams(location.search);
  var args = Module['arguments'] = Module['arguments'] || [];
  if (params.has('seed')) args.push('--seed', params.get('seed'));
  if (params.has('mute')) args.push('--mute');
  if (params.has('opl')) args.push('--opl', params.get('opl') || 'nuked');
  var script = params.get('script');
  // A recorded game keeps machine time as the headless host does, which costs the tab a busy loop's time: only
  // a game the player asked to record is recorded (the page's "record a game"), for its "save recording".
  if (!script && params.has('record')) args.push('--record', '/recording.rec');

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function() {
    FS.mkdir('/save');
    FS.mount(IDBFS, {}, '/save');
    addRunDependency('zeplo-storage');
    FS.syncfs(true, function(error) {
      if (error) err('zeplo: the browser keeps no stages here: ' + error);
      removeRunDependency('zeplo-storage');
    });
    // Captures are written here and moved onto the page.
    FS.mkdir('/captures');
    FS.chdir('/captures');
    if (script) {
      addRunDependency('zeplo-script');
      fetch(script).then(function(response) {
        if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
        return response.text();
      }).then(function(text) {
        FS.writeFile('/script.txt', text);
        args.push('--script', '/script.txt');
      }, function(error) {
        err('zeplo: cannot read the script ' + script + ': ' + error.message);
        args.push('--script', script);
      }).then(function() { removeRunDependency('zeplo-script'); });
    }
  });
})();
