// Starts the PC's worker (pc_worker.js) from the page's head, so that it loads its script,
// the module and the files while the page itself is still being read; page.js takes it on.
"use strict";

window.vpcWorker = new Worker("pc_worker.js");
