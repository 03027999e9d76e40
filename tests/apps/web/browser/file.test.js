'use strict';
// The page opened from the file system says how to serve it.
const { part, fromFile } = require('./checks');

part('opened as a file', fromFile);
