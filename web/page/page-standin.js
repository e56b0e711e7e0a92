// A stand-in for the social network's page API (FAPI) for local play and tests: it starts, knows a
// user, and answers the invitation dialog through API_callback as the real one does. The address's
// query picks how it behaves: "?ok=succeed" (the default), "?ok=fail" (start-up fails and every call
// throws) or "?ok=never" (it starts, but no call is ever answered). Every call is recorded in
// MorvaneStandIn.calls.
'use strict';

var MorvaneStandIn = (function () {
  const mode = new URLSearchParams(window.location.search).get('ok') || 'succeed';
  const calls = [];

  function answer(method, result, data) {
    setTimeout(function () { if (window.API_callback) window.API_callback(method, result, data); }, 20);
  }

  window.FAPI = {
    Util: {
      getRequestParameters: function () {
        return { api_server: 'https://api.example.invalid/', apiconnection: 'standin', logged_user_id: '5550001' };
      },
    },
    init: function (server, connection, onSuccess, onFailure) {
      calls.push('init');
      setTimeout(function () {
        if (mode === 'fail') onFailure('The stand-in was told to fail');
        else onSuccess();
      }, 10);
    },
    UI: {
      showInvite: function (text) {
        calls.push('showInvite:' + text);
        if (mode === 'fail') throw new Error('showInvite failed in the stand-in');
        if (mode === 'never') return;
        answer('showInvite', 'ok', JSON.stringify({ invited: [] }));
      },
    },
  };

  return { mode: mode, calls: calls };
})();
