'use strict';
// The page as a phone at 390x844: prompt, answer and chart at once, touch, taps, the planner
// and pastes, against the native game.
const { part, phone } = require('./checks');

part('at 390x844', phone);
