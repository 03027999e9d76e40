'use strict';
// The page at 1400x900: its policy and keyboard, the planner, the chart, the line, the long
// game and the plans followed, all against the native game.
const { part, desktop } = require('./checks');

part('at 1400x900', desktop);
