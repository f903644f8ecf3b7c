// GLUT for TEZMO in a browser, its renderer: the WebGL side of the OpenGL layer (the bridge
// webgl_bridge.h declares), the buffers each geometry is uploaded to once, the layer's commands
// run, and the vertex shader that transforms and lights each vertex, its inputs laid out as
// shader_layout.h declares them. It holds all of the renderer's state and calls nothing else of
// the page's; of the layer's, only what the commands' codes are, and that a context is new.
var LibraryTezmoWebgl = {
  // shader_layout.cpp's, read before the shader is made; gl11.cpp's, told of a new context.
  $TEZMO_WEBGL__deps: ['tezmoShaderLayout', 'glLayerContextRestored'],
  $TEZMO_WEBGL: {
    // The context, and whether the browser has taken it away; the shader's layout and the
    // locations of its inputs, the extensions found, the resident geometries, and the uniforms.
    gl: null, lost: false,
    layout: null, locations: null, uintIndices: false, arrays: null, geometries: {},
    uniforms: null,

    // The canvas's WebGL context; false where the browser gives none.
    start: function(canvas) {
      TEZMO_WEBGL.gl = canvas.getContext('webgl', { alpha: false, depth: true, stencil: false,
                                                    antialias: false, premultipliedAlpha: false });
      return !!TEZMO_WEBGL.gl;
    },
    lose: function() {
      TEZMO_WEBGL.lost = true;
    },
    // Transform and lighting for each vertex, by OpenGL 1.1's equation as gl11.cpp states it: the
    // lights' products with the material come in the draw's uniforms, positional or directional
    // lights, a non-local viewer, single-sided, each channel clamped.
    vertexShader: function(layout) {
      var light = function(part) {  // a part of light i, each a vec4
        return 'lights[' + layout.partsPerLight + ' * i + ' + layout.lightParts[part] / 4 + ']';
      };
      var declare = function(what) {
        return function(input) {
          return what + ' ' + input.glslType + ' ' + input.name + (input.count > 1 ? '[' + input.count + ']' : '') + ';';
        };
      };
      return [
        'precision highp float;'].concat(
        layout.attributes.map(declare('attribute')),
        layout.uniforms.map(declare('uniform')), [
        'varying vec4 colour;',
        'void main() {',
        'vec4 eye = modelview * position;',
        'gl_Position = projection * eye;',
        'vec3 n = normalMatrix * normal;',  // not made unit length, as OpenGL leaves it
        'vec3 sum = sceneColour.rgb;',
        'for (int i = 0; i < ' + layout.maxLights + '; ++i) {',
        'if (i >= lightCount) break;',
        'vec4 p = ' + light('lightPosition') + ';',
        'vec3 l = p.w != 0.0 ? p.xyz / p.w - eye.xyz / eye.w : p.xyz;',
        'float lLength = length(l);',
        'if (lLength > 0.0) l /= lLength;',
        'sum += ' + light('lightAmbient') + '.rgb;',
        'float diffuse = dot(n, l);',
        'if (diffuse > 0.0) {',
        'sum += diffuse * ' + light('lightDiffuse') + '.rgb;',
        'vec3 h = l + vec3(0.0, 0.0, 1.0);',  // toward the light and toward a viewer at +Z
        'float hLength = length(h);',
        'if (hLength > 0.0) h /= hLength;',
        'float specular = dot(n, h);',
        'if (specular > 0.0) sum += pow(specular, shininess) * ' + light('lightSpecular') + '.rgb;',
        '}',
        '}',
        'colour = clamp(vec4(sum, sceneColour.a), 0.0, 1.0);',
        '}']).join('\n');
    },
    // shader_layout.h's tables, as tezmoShaderLayout gives them: the uniforms and the vertex's
    // attributes in order, each with its GLSL type, offset in floats and size; the offsets of a
    // light's parts within it; the number of lights; the commands' codes, by name.
    readLayout: function() {
      var layout = { uniforms: [], attributes: [], lightParts: {}, partsPerLight: 0, floatsPerVertex: 0, commands: {} };
      for (var at = _tezmoShaderLayout() >> 2; HEAP32[at]; at += 6) {
        var kind = UTF8ToString(HEAP32[at]);
        var entry = { name: UTF8ToString(HEAP32[at + 1]), glslType: UTF8ToString(HEAP32[at + 2]),
                      offset: HEAP32[at + 3], floatsEach: HEAP32[at + 4], count: HEAP32[at + 5] };
        entry.floats = entry.floatsEach * entry.count;
        if (kind === 'uniform') layout.uniforms.push(entry);
        else if (kind === 'attribute') layout.attributes.push(entry), layout.floatsPerVertex += entry.floats;
        else if (kind === 'light part') layout.lightParts[entry.name] = entry.offset, ++layout.partsPerLight;
        else if (kind === 'command') layout.commands[entry.name] = entry.count;
        else layout[entry.name] = entry.count;
      }
      return layout;
    },
    // What sends a uniform of the layout's GLSL type at `location` its values, an array of floats.
    sender: function(gl, location, glslType) {
      switch (glslType) {
        case 'mat4': return function(values) { gl.uniformMatrix4fv(location, false, values); };
        case 'mat3': return function(values) { gl.uniformMatrix3fv(location, false, values); };
        case 'vec4': return function(values) { gl.uniform4fv(location, values); };
        case 'float': return function(values) { gl.uniform1f(location, values[0]); };
        case 'int': return function(values) { gl.uniform1i(location, values[0]); };
      }
    },
    fragmentShader: 'precision mediump float; varying vec4 colour; void main() { gl_FragColor = colour; }',

    // The shaders and buffers of a new context; what failed, when the driver rejects a shader
    // (its log goes to the console), or '' when all is ready.
    setUp: function() {
      var gl = TEZMO_WEBGL.gl, failed = '';
      var check = function(what, object, status, log) {
        if (failed || gl.isContextLost() || gl[status](object, gl[status === 'getShaderParameter' ?
                                                                   'COMPILE_STATUS' : 'LINK_STATUS'])) return;
        failed = what;
        console.error('TEZMO: WebGL rejected its ' + what + ': ' + gl[log](object));
      };
      var shader = function(type, source, what) {
        var s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        check(what, s, 'getShaderParameter', 'getShaderInfoLog');
        return s;
      };
      var program = gl.createProgram();
      TEZMO_WEBGL.layout = TEZMO_WEBGL.layout || TEZMO_WEBGL.readLayout();
      gl.attachShader(program, shader(gl.VERTEX_SHADER, TEZMO_WEBGL.vertexShader(TEZMO_WEBGL.layout), 'vertex shader'));
      gl.attachShader(program, shader(gl.FRAGMENT_SHADER, TEZMO_WEBGL.fragmentShader, 'fragment shader'));
      gl.linkProgram(program);
      check('shader program', program, 'getProgramParameter', 'getProgramInfoLog');
      if (failed) {
        TEZMO_WEBGL.gl = null;  // nothing is drawn on a pipeline the driver would not build
        return failed;
      }
      gl.useProgram(program);
      TEZMO_WEBGL.locations = {};  // of each uniform and attribute, by name
      TEZMO_WEBGL.layout.uniforms.forEach(function(u) { TEZMO_WEBGL.locations[u.name] = gl.getUniformLocation(program, u.name); });
      TEZMO_WEBGL.layout.attributes.forEach(function(a) { TEZMO_WEBGL.locations[a.name] = gl.getAttribLocation(program, a.name); });
      TEZMO_WEBGL.enableAttributes();
      TEZMO_WEBGL.uintIndices = !!gl.getExtension('OES_element_index_uint');
      TEZMO_WEBGL.arrays = gl.getExtension('OES_vertex_array_object');  // one call to bind a geometry
      TEZMO_WEBGL.geometries = {};  // a new context holds none of the old one's buffers
      // In the layout's order, each with its sender, and an array for each count of floats it is
      // sent, made at the first: no new view of the heap each call, so a frame makes nothing to
      // collect.
      TEZMO_WEBGL.uniforms = TEZMO_WEBGL.layout.uniforms.map(function(u) {
        return { send: TEZMO_WEBGL.sender(gl, TEZMO_WEBGL.locations[u.name], u.glslType), arrays: {} };
      });
      TEZMO_WEBGL.lost = false;
      return '';
    },
    enableAttributes: function() {
      TEZMO_WEBGL.layout.attributes.forEach(function(a) { TEZMO_WEBGL.gl.enableVertexAttribArray(TEZMO_WEBGL.locations[a.name]); });
    },
    // Binds a geometry's buffers to the shader's attributes, each vertex laid out as the layout's.
    bindGeometry: function(geometry) {
      var gl = TEZMO_WEBGL.gl, stride = 4 * TEZMO_WEBGL.layout.floatsPerVertex;
      gl.bindBuffer(gl.ARRAY_BUFFER, geometry.vertices);
      TEZMO_WEBGL.layout.attributes.forEach(function(a) {
        gl.vertexAttribPointer(TEZMO_WEBGL.locations[a.name], a.floats, gl.FLOAT, false, stride, 4 * a.offset);
      });
      if (geometry.indexed) gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, geometry.indices);
    },
    deleteGeometry: function(id) {
      var geometry = TEZMO_WEBGL.geometries[id], gl = TEZMO_WEBGL.gl;
      if (!geometry) return;
      delete TEZMO_WEBGL.geometries[id];
      gl.deleteBuffer(geometry.vertices);
      gl.deleteBuffer(geometry.indices);
      if (geometry.array) TEZMO_WEBGL.arrays.deleteVertexArrayOES(geometry.array);
    },
    // A context given back, set up anew: the layer is told, and sends it everything again.
    restored: function() {
      var failed = TEZMO_WEBGL.setUp();
      if (!failed) _glLayerContextRestored();
      return failed;
    },

  },

  // A geometry the geometry cache uploads once: its vertices in the layout's vertex format, and
  // the indices of its triangles. Without 32-bit indices in WebGL 1, a geometry of more vertices
  // than 16 bits count is kept vertex by vertex of its triangles instead.
  tezmoWebglUpload: function(id, vertices, vertexCount, indices, indexCount, wideIndices) {
    var gl = TEZMO_WEBGL.gl;
    if (!gl || TEZMO_WEBGL.lost) return;
    var floats = TEZMO_WEBGL.layout.floatsPerVertex;
    var data = HEAPF32.subarray(vertices >> 2, (vertices >> 2) + vertexCount * floats);
    var list = wideIndices ? HEAPU32.subarray(indices >> 2, (indices >> 2) + indexCount)
                           : HEAPU16.subarray(indices >> 1, (indices >> 1) + indexCount);
    var geometry = TEZMO_WEBGL.geometries[id] || { vertices: gl.createBuffer(), indices: gl.createBuffer(), array: null };
    geometry.count = indexCount;
    geometry.type = wideIndices ? gl.UNSIGNED_INT : gl.UNSIGNED_SHORT;
    geometry.indexed = !wideIndices || TEZMO_WEBGL.uintIndices;
    if (!geometry.indexed) {
      var expanded = new Float32Array(indexCount * floats);
      for (var i = 0; i < indexCount; ++i) expanded.set(data.subarray(list[i] * floats, (list[i] + 1) * floats), i * floats);
      data = expanded;
    }
    gl.bindBuffer(gl.ARRAY_BUFFER, geometry.vertices);
    gl.bufferData(gl.ARRAY_BUFFER, data, gl.STATIC_DRAW);
    if (TEZMO_WEBGL.arrays) {
      geometry.array = geometry.array || TEZMO_WEBGL.arrays.createVertexArrayOES();
      TEZMO_WEBGL.arrays.bindVertexArrayOES(geometry.array);
      TEZMO_WEBGL.enableAttributes();
      TEZMO_WEBGL.bindGeometry(geometry);
    }
    if (geometry.indexed) {
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, geometry.indices);
      gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, list, gl.STATIC_DRAW);
    }
    if (TEZMO_WEBGL.arrays) TEZMO_WEBGL.arrays.bindVertexArrayOES(null);
    TEZMO_WEBGL.geometries[id] = geometry;
  },
  // The layer's commands, as webgl_bridge.h lays them out, run in order.
  tezmoWebglRun: function(commands, length) {
    var gl = TEZMO_WEBGL.gl;
    if (!gl || TEZMO_WEBGL.lost) return;  // nothing is drawn into a lost context
    var code = TEZMO_WEBGL.layout.commands, uniforms = TEZMO_WEBGL.uniforms;
    for (var at = commands >> 2, end = at + length; at < end;) {
      switch (HEAP32[at]) {
        case code.clearColour:
          gl.clearColor(HEAPF32[at + 1], HEAPF32[at + 2], HEAPF32[at + 3], HEAPF32[at + 4]);
          at += 5;
          break;
        case code.clear:
          gl.clear(HEAP32[at + 1]);
          at += 2;
          break;
        case code.viewport:
          gl.viewport(HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3], HEAP32[at + 4]);
          at += 5;
          break;
        case code.depthTest:
          if (HEAP32[at + 1]) gl.enable(gl.DEPTH_TEST); else gl.disable(gl.DEPTH_TEST);
          at += 2;
          break;
        case code.draw:
          var geometry = TEZMO_WEBGL.geometries[HEAP32[at + 1]];
          at += 2;
          for (var i = 0; i < uniforms.length; ++i) {
            var floats = HEAP32[at++];
            if (floats) {
              var uniform = uniforms[i];
              var values = uniform.arrays[floats] || (uniform.arrays[floats] = new Float32Array(floats));
              for (var k = 0; k < floats; ++k) values[k] = HEAPF32[at + k];
              uniform.send(values);
            }
            at += floats;
          }
          if (!geometry) break;  // the layer draws only what it uploaded
          if (geometry.array) TEZMO_WEBGL.arrays.bindVertexArrayOES(geometry.array);
          else TEZMO_WEBGL.bindGeometry(geometry);
          if (geometry.indexed) gl.drawElements(gl.TRIANGLES, geometry.count, geometry.type, 0);
          else gl.drawArrays(gl.TRIANGLES, 0, geometry.count);
          break;
        case code.deleteGeometry:
          TEZMO_WEBGL.deleteGeometry(HEAP32[at + 1]);
          at += 2;
          break;
        default:
          throw new Error('TEZMO: no WebGL command ' + HEAP32[at]);
      }
    }
  },
};
autoAddDeps(LibraryTezmoWebgl, '$TEZMO_WEBGL');
mergeInto(LibraryManager.library, LibraryTezmoWebgl);
